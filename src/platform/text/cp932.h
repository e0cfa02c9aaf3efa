#pragma once
// CP932 <-> Unicode inside the text backend.
#include <cstdint>
#include <string>

// UTF-8 to CP932 bytes; characters CP932 lacks are dropped.
std::string TXTutf8ToCp932(const std::string& utf8);
