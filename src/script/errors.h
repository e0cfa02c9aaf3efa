#pragma once
// How the interpreter reports script errors.

// A message box captioned with the built-in application title.
void SCRerrorBox(const char* text);
// The loaders' error report (category script, close after); path may be null.
void SCRreportError(const char* format, const char* path);
// The data-file error report (category data, close after).
void SCRreportDataError(const char* format, const char* path);
