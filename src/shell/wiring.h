#pragma once
// Connects the modules through their hooks at start-up: the higher module fills the lower one's hooks,
// so each module still builds and tests alone. Hooks whose provider is not built yet stay null.
void APPwireModules();
// Every built module's tables back to their start-up state (tests, engine restart).
void APPresetModules();
// Gives the interpreter the mouse position and the held buttons (PADALL).
void APPwireInput();
// Connects the message window, the keys and the sound to the history (pages, replay, skip bits, music).
void APPwireHistory();
// Sets the composition's cursor hooks and the scene's picture resolver (engine start-up).
void APPwireScene();
