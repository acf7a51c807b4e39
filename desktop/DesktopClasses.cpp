#include "desktop/DesktopClasses.h"

#include "desktop/Just1_32.h"
#include "desktop/NoTask.h"
#include "desktop/TaskIcon.h"
#include "framework/ClassRegistry.h"

void registerDesktopClasses()
{
    RegisterClasses<TTaskIcon, TNoTask, TJustOne32>();
}
