/* The screensaver's settings dialog as the Windows resources name it: read
   by the resource compiler (packaging/windows/ondrel.rc.in) and by
   saver_windows.cpp, so plain defines only. */
#pragma once

#define SAVER_DESCRIPTION_STRING 1 /* the name Windows lists a screensaver by */
#define SAVER_SETTINGS_DIALOG 2000
#define SAVER_DELAY_FIELD 2001
#define SAVER_SHOW_FRAME_RATE 2002
#define SAVER_PICTURES_FIELD 2003
#define SAVER_PICTURES_BROWSE 2004
#define SAVER_SMOOTHING 2005
#define SAVER_PICTURE_SECONDS_FIELD 2006
