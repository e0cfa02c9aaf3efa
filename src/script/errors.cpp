/*
 * Passes script messages to the platform box and the error reports to the application's reporter,
 * adding title or category.
 */
#include "script/errors.h"

#include "files/appinfo.h"
#include "files/report.h"
#include "platform/msgbox.h"

void SCRerrorBox(const char* text) { PLTmessageBox(APPdefaultTitle, text, PLT_MB_OK); }

void SCRreportError(const char* format, const char* path) { APPreportError(-1, APP_ERR_SCRIPT, format, path); }

void SCRreportDataError(const char* format, const char* path) { APPreportError(-1, APP_ERR_DATA, format, path); }
