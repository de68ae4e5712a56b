#pragma once
// Resource identifiers shared by wallvane.rc and the code.

// The main icon (32 x 32, 16 colours): the application's and the tray icon.
#define IDI_WALLVANE 1
