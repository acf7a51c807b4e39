#pragma once

// Registers TTaskIcon, TNoTask and TJustOne32 with the class registry, so
// that layouts can name them.
void registerDesktopClasses();
