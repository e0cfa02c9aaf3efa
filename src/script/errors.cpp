#include "script/errors.h"

#include "platform/msgbox.h"
#include "shell/report.h"

namespace {
const char kBuiltinTitle[] = "Mivo";
}

void SCRerrorBox(const char* text) { PLTmessageBox(kBuiltinTitle, text, PLT_MB_OK); }

void SCRreportError(const char* format, const char* path) { APPreportError(-1, APP_ERR_SCRIPT, format, path); }

void SCRreportDataError(const char* format, const char* path) { APPreportError(-1, APP_ERR_DATA, format, path); }
