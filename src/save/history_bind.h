#pragma once
// The history's command files bind their own commands; HISbindCommands calls them all.
void HISbindPageCommands();
void HISbindReplayCommands();
void HISbindBacklogCommands();
void HISbindChoiceCommands();
void HISbindSkipCommands();
void HISbindMusicCommands();
// The back-log screen's layout records back to start-up.
void HISresetBacklog();
