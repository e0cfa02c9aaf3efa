#pragma once
// Which backend the platform services use: SDL (the default) or the headless doubles of tests.
// Choose before the engine starts; switching while a window is open is not supported.
void PLTuseHeadless(int on);
int PLTisHeadless();
