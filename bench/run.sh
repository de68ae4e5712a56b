#!/usr/bin/env bash
# Benchmarks, each run side by side with its reference in one run of this script.
#
# usage: bench/run.sh [--32] [BENCHMARK...]   benchmarks: decode, turned, png, scan, compose (default: all)
# Environment: BENCH_BUILD (build folder, default build/native), BENCH_RUNS (timed runs of each
# contender, default 5), BENCH_WORK (scratch folder, default a new one under /tmp, removed after),
# BENCH_BUILD32 (a native32 build folder: decode and compose then race the 32-bit core, the
# product's, beside the 64-bit one in the same run; --32 sets it to build/native32).
#
# Every contender runs as its own process under `change_bench measure`, which reports its wall time,
# its own peak resident memory (wait4's ru_maxrss) and its processor time (user + system; a busy
# machine disturbs it less than the wall time). The contenders take turns, after one untimed
# warm-up round, and the medians of the runs are shown next to the goals, which are judged on
# the wall time.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BENCH_BUILD:-$ROOT/build/native}
RUNS=${BENCH_RUNS:-5}
if [[ -n ${BENCH_WORK:-} ]]; then
    WORK=$BENCH_WORK
    mkdir -p "$WORK"
else
    WORK=$(mktemp -d /tmp/wallvane-bench.XXXXXX)
    trap 'rm -rf "$WORK"' EXIT
fi
BENCH=$BUILD/bench/change_bench
if [[ ${1:-} == --32 ]]; then
    BENCH_BUILD32=${BENCH_BUILD32:-$ROOT/build/native32}
    shift
fi
BUILD32=${BENCH_BUILD32:-}
BENCH32=${BUILD32:+$BUILD32/bench/change_bench}

build() {
    if [[ ! -f $BUILD/CMakeCache.txt ]]; then
        if [[ $BUILD == "$ROOT/build/native" ]]; then
            (cd "$ROOT" && cmake --preset native >/dev/null)
        else
            cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
        fi
    fi
    cmake --build "$BUILD" --target change_bench scan_bench composition_bench >/dev/null
    [[ -n $BUILD32 ]] || return 0
    if [[ ! -f $BUILD32/CMakeCache.txt ]]; then
        if [[ $BUILD32 == "$ROOT/build/native32" ]]; then
            (cd "$ROOT" && cmake --preset native32 >/dev/null)
        else
            cmake -S "$ROOT" -B "$BUILD32" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
                -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/linux-i386.cmake" \
                -DWALLVANE_DEPS_DIR="$ROOT/build/deps" >/dev/null
        fi
    fi
    cmake --build "$BUILD32" --target change_bench composition_bench >/dev/null
    # Timed beside the 64-bit core, the 32-bit one must run as itself, not emulated.
    if ! grep -qx 'WALLVANE_I386_RUNNER:INTERNAL=native' "$BUILD32/CMakeCache.txt"; then
        echo "bench: this machine does not run 32-bit programs directly; no 32-bit figures" >&2
        exit 1
    fi
}

# versus32 LABEL NAME32 NAME64: the goal of the 32-bit core against the 64-bit one in this run.
versus32() {
    local a b
    a=$(median "$WORK/$2.times" 1)
    b=$(median "$WORK/$3.times" 1)
    verdict "$1 32-bit <= 1.25 x 64-bit   ($(ratio "$a" "$b") x; CPU $(ratio \
        "$(median "$WORK/$2.times" 3)" "$(median "$WORK/$3.times" 3)") x)" \
        "$(awk -v a="$a" -v b="$b" 'BEGIN { print (a <= 1.25 * b) }')"
}

# median FILE COLUMN: the median of one column of numbers.
median() {
    sort -n -k"$2","$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}

# race NAME... : runs the commands in the arrays named cmd_NAME in turns, RUNS times after a
# warm-up, leaving "<wall ms> <peak KiB> <CPU ms>" lines in $WORK/NAME.times.
race() {
    local name run
    for name in "$@"; do : >"$WORK/$name.times"; done
    for run in $(seq 0 "$RUNS"); do
        for name in "$@"; do
            local -n command="cmd_$name"
            local line
            line=$("$BENCH" measure -- "${command[@]}") || {
                echo "$name failed: ${command[*]}" >&2
                return 1
            }
            ((run == 0)) || echo "$line" >>"$WORK/$name.times"
        done
    done
}

# report NAME LABEL: one line with the medians of NAME.
report() {
    printf '  %-34s %9.1f ms wall %9.1f ms CPU %7.1f MB peak\n' "$2" \
        "$(median "$WORK/$1.times" 1)" "$(median "$WORK/$1.times" 3)" \
        "$(awk '{ print $1 / 1024 }' <<<"$(median "$WORK/$1.times" 2)")"
}

# ratio A B: A / B with two decimals.
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

# verdict TEXT OK: prints TEXT with "met" or "MISSED".
verdict() {
    if (($2)); then printf '  goal %-62s met\n' "$1"; else printf '  goal %-62s MISSED\n' "$1"; fi
}

# The JPEG side of a change: a 24-megapixel photo decoded into the temporary bitmap file, against
# djpeg writing the same BMP and against djpeg's decoding alone (PPM, its default, to /dev/null).
bench_decode() {
    local width=6000 height=4000 photo=$WORK/photo.jpg
    "$BENCH" make "$photo" $width $height
    echo "decode: ${width} x ${height} colour JPEG, quality 90, $(($(stat -c %s "$photo") / 1024)) KiB;" \
        "median of $RUNS runs"

    cmd_ours=("$BENCH" decode "$photo" "$WORK/ours.bmp")
    cmd_djpeg_bmp=(djpeg -bmp -outfile "$WORK/djpeg.bmp" "$photo")
    cmd_djpeg_null=(djpeg -outfile /dev/null "$photo")
    local contenders=(ours djpeg_bmp djpeg_null)
    if [[ -n $BENCH32 ]]; then
        cmd_ours32=("$BENCH32" decode "$photo" "$WORK/ours32.bmp")
        contenders=(ours ours32 djpeg_bmp djpeg_null)
    fi
    race "${contenders[@]}"

    # Same pixels as djpeg; djpeg leaves biSizeImage (bytes 35-38) at 0.
    if ! cmp -s -n 34 "$WORK/ours.bmp" "$WORK/djpeg.bmp" ||
        ! cmp -s -i 38 "$WORK/ours.bmp" "$WORK/djpeg.bmp"; then
        echo "  our bitmap differs from djpeg's" >&2
        return 1
    fi
    if [[ -n $BENCH32 ]] && ! cmp -s "$WORK/ours.bmp" "$WORK/ours32.bmp"; then
        echo "  the 32-bit core's bitmap differs from the 64-bit one's" >&2
        return 1
    fi

    report ours "ours: decode to temporary bitmap"
    [[ -z $BENCH32 ]] || report ours32 "ours, 32-bit core"
    report djpeg_bmp "djpeg -bmp -outfile x.bmp"
    report djpeg_null "djpeg -outfile /dev/null"
    local ours bmp null rss
    ours=$(median "$WORK/ours.times" 1)
    bmp=$(median "$WORK/djpeg_bmp.times" 1)
    null=$(median "$WORK/djpeg_null.times" 1)
    rss=$(median "$WORK/ours.times" 2)
    verdict "time <= 0.5 x djpeg -bmp   ($(ratio "$ours" "$bmp") x; CPU $(ratio \
        "$(median "$WORK/ours.times" 3)" "$(median "$WORK/djpeg_bmp.times" 3)") x)" \
        "$(awk -v a="$ours" -v b="$bmp" 'BEGIN { print (a <= 0.5 * b) }')"
    verdict "time <= 1.3 x djpeg to /dev/null   ($(ratio "$ours" "$null") x; CPU $(ratio \
        "$(median "$WORK/ours.times" 3)" "$(median "$WORK/djpeg_null.times" 3)") x)" \
        "$(awk -v a="$ours" -v b="$null" 'BEGIN { print (a <= 1.3 * b) }')"
    verdict "peak memory <= 32 MB   ($(awk -v r="$rss" 'BEGIN { printf "%.1f", r / 1024 }') MB)" \
        "$(awk -v r="$rss" 'BEGIN { print (r <= 32 * 1024) }')"
    [[ -z $BENCH32 ]] || versus32 decode ours32 ours
}

# A change with photos tagged as turned: the 24-megapixel photo of decode stored as it is and
# tagged with orientation 6 (a portrait photo from a phone) and 3 (upside down), each against the
# same photo untagged. First, on a smaller photo, every orientation's bitmap against djpeg's
# decoding turned by ImageMagick, as PSNR.
bench_turned() {
    local width=6000 height=4000 n
    local -A magick=([2]=-flop [3]="-rotate 180" [4]=-flip [5]=-transpose [6]="-rotate 90"
        [7]=-transverse [8]="-rotate 270")
    "$BENCH" make "$WORK/small.jpg" 1200 800
    djpeg -bmp -outfile "$WORK/small-djpeg.bmp" "$WORK/small.jpg"
    local psnr=()
    for n in 2 3 4 5 6 7 8; do
        "$BENCH" make-turned "$WORK/small$n.jpg" 1200 800 $n
        "$BENCH" decode "$WORK/small$n.jpg" "$WORK/small$n.bmp"
        # shellcheck disable=SC2086 # the turn is one or two words
        convert "$WORK/small-djpeg.bmp" ${magick[$n]} "$WORK/small$n-magick.bmp"
        psnr+=("$n: $(compare -metric PSNR "$WORK/small$n.bmp" "$WORK/small$n-magick.bmp" null: 2>&1 || true)")
    done
    echo "turned: 1200 x 800 photo, each orientation against djpeg + ImageMagick, PSNR (dB):" \
        "${psnr[*]}"

    "$BENCH" make "$WORK/photo.jpg" $width $height
    for n in 6 3; do "$BENCH" make-turned "$WORK/photo$n.jpg" $width $height $n; done
    echo "turned: ${width} x ${height} colour JPEG, quality 90, tagged 6 and 3; median of $RUNS runs"
    cmd_turned_none=("$BENCH" decode "$WORK/photo.jpg" "$WORK/none.bmp")
    cmd_turned_6=("$BENCH" decode "$WORK/photo6.jpg" "$WORK/turned6.bmp")
    cmd_turned_3=("$BENCH" decode "$WORK/photo3.jpg" "$WORK/turned3.bmp")
    race turned_none turned_6 turned_3

    if [[ $(identify -format %wx%h "$WORK/turned6.bmp") != "${height}x${width}" ]]; then
        echo "  the bitmap of the photo tagged 6 is not ${height} x ${width}" >&2
        return 1
    fi
    report turned_none "ours: untagged"
    report turned_6 "ours: tagged 6 (turned right)"
    report turned_3 "ours: tagged 3 (upside down)"
    local none ours rss
    none=$(median "$WORK/turned_none.times" 1)
    for n in 6 3; do
        ours=$(median "$WORK/turned_$n.times" 1)
        rss=$(median "$WORK/turned_$n.times" 2)
        verdict "tagged $n time <= 1.5 x untagged   ($(ratio "$ours" "$none") x; CPU $(ratio \
            "$(median "$WORK/turned_$n.times" 3)" "$(median "$WORK/turned_none.times" 3)") x)" \
            "$(awk -v a="$ours" -v b="$none" 'BEGIN { print (a <= 1.5 * b) }')"
        verdict "tagged $n peak memory <= 48 MB   ($(awk -v r="$rss" \
            'BEGIN { printf "%.1f", r / 1024 }') MB)" "$((rss <= 48 * 1024))"
    done
}

# The PNG side of a change: a 24-megapixel truecolour PNG decoded into the temporary bitmap, against
# libspng's plain decoding of the whole picture into memory and against pngtopnm writing PPM.
bench_png() {
    local width=6000 height=4000 photo=$WORK/photo.png
    "$BENCH" make-png "$photo" $width $height
    echo "png: ${width} x ${height} truecolour PNG, $(($(stat -c %s "$photo") / 1024)) KiB;" \
        "median of $RUNS runs"

    cmd_png_ours=("$BENCH" decode-png "$photo" "$WORK/ours.bmp")
    cmd_png_plain=("$BENCH" plain-png "$photo")
    cmd_pngtopnm=(sh -c 'pngtopnm "$1" >"$2"' sh "$photo" "$WORK/pngtopnm.ppm")
    race png_ours png_plain pngtopnm

    report png_ours "ours: decode to temporary bitmap"
    report png_plain "libspng: whole picture to memory"
    report pngtopnm "pngtopnm x.png > x.ppm"
    local ours plain rss
    ours=$(median "$WORK/png_ours.times" 1)
    plain=$(median "$WORK/png_plain.times" 1)
    rss=$(median "$WORK/png_ours.times" 2)
    verdict "time <= 1.3 x libspng's plain decoding   ($(ratio "$ours" "$plain") x; CPU $(ratio \
        "$(median "$WORK/png_ours.times" 3)" "$(median "$WORK/png_plain.times" 3)") x)" \
        "$(awk -v a="$ours" -v b="$plain" 'BEGIN { print (a <= 1.3 * b) }')"
    verdict "peak memory <= 32 MB   ($(awk -v r="$rss" 'BEGIN { printf "%.1f", r / 1024 }') MB)" \
        "$(awk -v r="$rss" 'BEGIN { print (r <= 32 * 1024) }')"
}

# The scan side of a change: the catalogue of 100,000 (empty) pictures in 1,000 folders, built by
# ScanDirectory with the POSIX search and sorted with case ignored, against find listing the same
# pictures piped into sort -f. Both write their list to a file. The other formats (Wine's
# decoders' extensions) are looked for too, by one search of every name in each folder; beside
# it, the scan without them, and with them found by one search per extension instead.
bench_scan() {
    local scan=$BUILD/bench/scan_bench tree=$WORK/tree
    rm -rf "$tree"
    "$scan" make "$tree"
    echo "scan: 100,000 pictures in 1,000 folders, names found by *.bmp and *.jp*g," \
        "case ignored, sorted; median of $RUNS runs"

    cmd_scan_ours=("$scan" scan "$tree" "$WORK/scan_ours.txt")
    cmd_scan_pick=("$scan" pick "$tree")
    cmd_scan_pick_cycled=("$scan" pick-cycled "$tree")
    cmd_scan_no_other=("$scan" scan-without-other "$tree" "$WORK/scan_no_other.txt")
    cmd_scan_per_ext=("$scan" scan-per-extension "$tree" "$WORK/scan_per_ext.txt")
    cmd_scan_find=(sh -c 'find "$1" -iname "*.bmp" -o -iname "*.jp*g" | sort -f >"$2"' sh
        "$tree" "$WORK/scan_find.txt")
    race scan_ours scan_pick scan_pick_cycled scan_no_other scan_per_ext scan_find

    # The same pictures: our entries are relative and use "\".
    if ! cmp -s <(sed "s|\\\\|/|g; s|^|$tree/|" "$WORK/scan_ours.txt" | LC_ALL=C sort) \
        <(LC_ALL=C sort "$WORK/scan_find.txt") ||
        [[ $(wc -l <"$WORK/scan_ours.txt") -ne 100000 ]]; then
        echo "  our catalogue differs from find's list" >&2
        return 1
    fi

    report scan_ours "ours: ScanDirectory + catalogue"
    report scan_pick "ours: the same + 64 headers read for a shape"
    report scan_pick_cycled "ours: the same, cycled order"
    report scan_no_other "ours: without the other formats"
    report scan_per_ext "ours: other formats, a search per extension"
    report scan_find "find -iname ... | sort -f"
    local ours find
    ours=$(median "$WORK/scan_ours.times" 1)
    find=$(median "$WORK/scan_find.times" 1)
    verdict "time <= find | sort -f   ($(ratio "$ours" "$find") x; CPU $(ratio \
        "$(median "$WORK/scan_ours.times" 3)" "$(median "$WORK/scan_find.times" 3)") x)" \
        "$(awk -v a="$ours" -v b="$find" 'BEGIN { print (a <= b) }')"
    # On processor time: 64 small reads are lost in the wall time of a loaded machine.
    local pick scan
    pick=$(median "$WORK/scan_pick.times" 3)
    scan=$(median "$WORK/scan_ours.times" 3)
    verdict "the shape rule's header reads add <= 5 % to the scan's CPU   ($(ratio "$pick" "$scan") x)" \
        "$(awk -v a="$pick" -v b="$scan" 'BEGIN { print (a <= 1.05 * b) }')"
    pick=$(median "$WORK/scan_pick_cycled.times" 3)
    verdict "in cycled order too   ($(ratio "$pick" "$scan") x)" \
        "$(awk -v a="$pick" -v b="$scan" 'BEGIN { print (a <= 1.05 * b) }')"
    local without
    without=$(median "$WORK/scan_no_other.times" 3)
    echo "  the other formats' search: $(ratio "$scan" "$without") x the CPU without them;" \
        "a search per extension instead: $(ratio "$(median "$WORK/scan_per_ext.times" 3)" "$without") x"
    bench_scan_folders
}

# Four picture folders of 25,000 (empty) pictures in 250 folders each: the catalogue of all four
# as one change makes it, against the four scanned one after the other into catalogues of their
# own (all kept to the end, as a change keeps its one) and against find over the four piped into
# sort -f.
bench_scan_folders() {
    local scan=$BUILD/bench/scan_bench tree=$WORK/folders
    rm -rf "$tree"
    "$scan" make-folders "$tree"
    echo "scan of four folders: 4 x 25,000 pictures in 4 x 250 folders; median of $RUNS runs"

    cmd_folders_ours=("$scan" scan-folders "$tree" "$WORK/folders_ours.txt")
    cmd_folders_each=("$scan" scan-each "$tree" "$WORK/folders_each.txt")
    cmd_folders_find=(sh -c 'for f in "$1"/*; do find "$f" -iname "*.bmp" -o -iname "*.jp*g" | sort -f; done >"$2"' sh
        "$tree" "$WORK/folders_find.txt")
    race folders_ours folders_each folders_find

    # The same pictures, the folders in their order.
    if ! cmp -s <(sed 's|\\|/|g' "$WORK/folders_ours.txt" | LC_ALL=C sort) \
        <(LC_ALL=C sort "$WORK/folders_find.txt") ||
        ! cmp -s "$WORK/folders_ours.txt" "$WORK/folders_each.txt" ||
        [[ $(wc -l <"$WORK/folders_ours.txt") -ne 100000 ]]; then
        echo "  the catalogue of the four folders differs from the lists of each or find's" >&2
        return 1
    fi
    report folders_ours "ours: the four folders together"
    report folders_each "ours: the four one after the other"
    report folders_find "find over the four | sort -f"
    local ours each find
    ours=$(median "$WORK/folders_ours.times" 1)
    each=$(median "$WORK/folders_each.times" 3)
    find=$(median "$WORK/folders_find.times" 1)
    verdict "time <= find | sort -f over the four   ($(ratio "$ours" "$find") x)" \
        "$(awk -v a="$ours" -v b="$find" 'BEGIN { print (a <= b) }')"
    verdict "CPU <= 1.05 x the four one after the other   ($(ratio \
        "$(median "$WORK/folders_ours.times" 3)" "$each") x)" \
        "$(awk -v a="$(median "$WORK/folders_ours.times" 3)" -v b="$each" 'BEGIN { print (a <= 1.05 * b) }')"
}

# The multi-display change: three displays of 3840 x 2160 side by side at 32 bits, one
# 24-megapixel photo each, composed and written as one bitmap in each picture size (Centre crops
# the middle, Fill scales to 3840 x 2560 and crops, Fit scales to 3240 x 2160, Span scales one
# photo to 11520 x 7680 and crops it to the three displays), against three runs of djpeg decoding
# the same photos to /dev/null; and Fit with its bars filled with the picture blurred (fit-blurred)
# against plain Fit.
bench_compose() {
    local width=6000 height=4000 compose=$BUILD/bench/composition_bench names=() i size
    local compose32=${BUILD32:+$BUILD32/bench/composition_bench} contenders=()
    for i in 1 2 3; do
        "$BENCH" make "$WORK/photo$i.jpg" $width $height
        names+=("photo$i.jpg")
    done
    echo "compose: 3 displays of 3840 x 2160 at 32 bits, 3 photos of ${width} x ${height};" \
        "median of $RUNS runs"

    for size in centre fill fit span; do
        local -n command="cmd_compose_$size"
        command=("$compose" compose $size 3840x2160 "$WORK/composite_$size.bmp" "$WORK" "${names[@]}")
        contenders+=("compose_$size")
        if [[ -n $compose32 ]]; then
            local -n command32="cmd_compose32_$size"
            command32=("$compose32" compose $size 3840x2160 "$WORK/composite32_$size.bmp" "$WORK"
                "${names[@]}")
            contenders+=("compose32_$size")
        fi
    done
    cmd_compose_fit_blurred=("$compose" compose fit-blurred 3840x2160
        "$WORK/composite_fit_blurred.bmp" "$WORK" "${names[@]}")
    contenders+=(compose_fit_blurred)
    cmd_compose_djpeg=(sh -c 'for f; do djpeg -outfile /dev/null "$f" || exit 1; done' sh
        "$WORK/photo1.jpg" "$WORK/photo2.jpg" "$WORK/photo3.jpg")
    race "${contenders[@]}" compose_djpeg

    local expected=$((54 + 3 * 3840 * 2160 * 4))
    for size in centre fill fit span; do
        if [[ $(stat -c %s "$WORK/composite_$size.bmp") -ne $expected ]]; then
            echo "  the $size composite is not ${expected} bytes" >&2
            return 1
        fi
        report compose_$size "ours: $size 3 displays + write"
        [[ -n $compose32 ]] || continue
        if ! cmp -s "$WORK/composite_$size.bmp" "$WORK/composite32_$size.bmp"; then
            echo "  the 32-bit core's $size composite differs from the 64-bit one's" >&2
            return 1
        fi
        report compose32_$size "ours, 32-bit core: $size"
    done
    if [[ $(stat -c %s "$WORK/composite_fit_blurred.bmp") -ne $expected ]]; then
        echo "  the fit + blurred bars composite is not ${expected} bytes" >&2
        return 1
    fi
    report compose_fit_blurred "ours: fit + blurred bars"
    report compose_djpeg "3 x djpeg -outfile /dev/null"
    local ours djpeg rss goal processors
    djpeg=$(median "$WORK/compose_djpeg.times" 1)
    # The displays' pictures are decoded side by side, as many at once as there are processors
    # (nproc counts those the affinity allows, as the program does), at most four.
    processors=$(nproc)
    for size in centre fill fit span; do
        ours=$(median "$WORK/compose_$size.times" 1)
        rss=$(median "$WORK/compose_$size.times" 2)
        goal=1.2
        [[ $size != centre ]] || goal=0.75
        if ((processors >= 4)); then
            [[ $size == span ]] || goal=0.5
        elif ((processors >= 2)); then
            [[ $size == span ]] || goal=0.75
            [[ $size != centre ]] || goal=0.5
        fi
        verdict "$size time <= $goal x 3 djpeg runs   ($(ratio "$ours" "$djpeg") x; CPU $(ratio \
            "$(median "$WORK/compose_$size.times" 3)" "$(median "$WORK/compose_djpeg.times" 3)") x)" \
            "$(awk -v a="$ours" -v b="$djpeg" -v g=$goal 'BEGIN { print (a <= g * b) }')"
        verdict "$size peak <= 48 MB   ($(awk -v r="$rss" 'BEGIN { printf "%.1f", r / 1024 }') MB)" \
            "$((rss <= 48 * 1024))"
        [[ -z $compose32 ]] || versus32 "$size" "compose32_$size" "compose_$size"
    done
    # The bars' reduced copy is a second, cheap decoding of each photo: a small part of the change.
    ours=$(median "$WORK/compose_fit_blurred.times" 1)
    rss=$(median "$WORK/compose_fit_blurred.times" 2)
    verdict "fit + blurred bars time <= 1.3 x fit   ($(ratio "$ours" \
        "$(median "$WORK/compose_fit.times" 1)") x; CPU $(ratio \
        "$(median "$WORK/compose_fit_blurred.times" 3)" "$(median "$WORK/compose_fit.times" 3)") x)" \
        "$(awk -v a="$ours" -v b="$(median "$WORK/compose_fit.times" 1)" 'BEGIN { print (a <= 1.3 * b) }')"
    verdict "fit + blurred bars peak <= 48 MB   ($(awk -v r="$rss" 'BEGIN { printf "%.1f", r / 1024 }') MB)" \
        "$((rss <= 48 * 1024))"
    local cpu djpegCpu
    cpu=$(median "$WORK/compose_fill.times" 3)
    djpegCpu=$(median "$WORK/compose_djpeg.times" 3)
    verdict "fill CPU <= 1.4 x 3 djpeg runs' ($(ratio "$cpu" "$djpegCpu") x, on $processors processors)" \
        "$(awk -v a="$cpu" -v b="$djpegCpu" 'BEGIN { print (a <= 1.4 * b) }')"

    # A virtual screen of four 7680 x 4320 displays (a 531 MB file), once in each picture size:
    # the peak memory must not grow with the screen.
    "$BENCH" make "$WORK/photo4.jpg" $width $height
    for size in centre fill fit span fit-blurred; do
        local line
        line=$("$BENCH" measure -- "$compose" compose $size 7680x4320 "$WORK/composite_8k.bmp" \
            "$WORK" "${names[@]}" photo4.jpg) || {
            echo "the $size composite of four 7680 x 4320 displays failed" >&2
            return 1
        }
        rss=$(awk '{ print $2 }' <<<"$line")
        verdict "$size on 4 x 7680 x 4320, peak <= 48 MB   ($(awk -v r="$rss" \
            'BEGIN { printf "%.1f", r / 1024 }') MB; $(awk '{ printf "%.0f", $1 }' <<<"$line") ms)" \
            "$((rss <= 48 * 1024))"
        rm -f "$WORK/composite_8k.bmp"
    done
}

benchmarks=("$@")
[[ ${#benchmarks[@]} -gt 0 ]] || benchmarks=(decode turned png scan compose)
build
for benchmark in "${benchmarks[@]}"; do
    "bench_$benchmark"
done
