#!/usr/bin/env bash
# "Online pictures" off: with the picture of the day and a feed named, both at the local https
# server, nothing is fetched over a start, a Change Now and longer than the first fetch's delay
# (30 s): the server's trusted port accepts no connection, and no online folder is made.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin_online

wv_pictures sample-1-gradient.jpg sample-2-plasma.jpg
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OnlinePictures=0 PictureOfTheDay=1 OnlineFolder="$WV_ONLINE_WIN" \
    PictureOfTheDayFeed="$WV_SERVED/featured" Feeds="$WV_SERVED/files/rss.xml"
wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no first change within 30 s"
wv_driver 90 change-now-wait 60 >/dev/null || wv_fail "Change Now did not end"
# Past the first fetch's delay after start, with time for a fetch to connect.
wv_log "waiting until 40 s after start"
while (($(printf '%.0f' "$(wv_elapsed)") < 40)); do sleep 1; done
connections=$(wv_server_connections) || wv_fail "could not ask the server how many connections it accepted"
((connections == 0)) || wv_fail "the server accepted $connections connections with the online pictures off"
[[ ! -e $WV_ONLINE ]] || wv_fail "the online folder was made with the online pictures off"
wv_ok "$(wv_elapsed) s after start, a Change Now included, the server accepted no connection and no online folder was made"
wv_check "the program runs on" wv_running
wv_end
