#pragma once
// Binds every module's script commands into the command table; engine start-up calls it once.
void APPbindCommands();
