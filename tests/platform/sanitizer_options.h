#pragma once
// Pins the OpenGL driver modules loaded so far for the rest of the process, so leak reports can
// name them (call after the first GL context exists).
void KeepGlDriversLoaded();
