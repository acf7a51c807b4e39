// The desktop component classes a layout may name.
#include "desktop/Just1_32.h"
#include "desktop/NoTask.h"
#include "desktop/TaskIcon.h"
#include "framework/core/ClassRegistry.h"

VOX_REGISTER_CLASSES(voxDesktopClasses, TTaskIcon, TNoTask, TJustOne32);
