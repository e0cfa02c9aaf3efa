#pragma once
// In-memory scripts and data files behind the interpreter's reader hook (ScrReadFile), and pictures behind
// the display layer's file hooks (DXGLfiles). Names match case-blind over ASCII letters, as the game
// folder's do.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/image.h"

void MivoScriptFilesClear();
void MivoScriptFileAdd(const std::string& name, const std::string& text);
// A ScrFileReader over the files added: tried gets the name as asked; a miss fails and leaves out as it was.
int MivoScriptFileRead(const char* name, const char* kind, std::vector<char>& out, char* tried, size_t cap);

void MivoPicturesClear();
void MivoPictureAdd(const std::string& name, std::vector<uint8_t> bytes);
// Resolves a picture added to its folded name and loads a copy of its bytes.
extern const DXGLFileHooks MivoPictureFiles;
// Loads a script through the interpreter's reader and runs it from its start as the main task; the flags
// of the statement that ended the run (the script slot is freed again).
uint32_t MivoRunMainTask(const char* name);
// Runs one command line ("Word args") through the handler bound to its word, flags cleared first, as the
// statement loop does.
void MivoRunCommand(const std::string& line);
