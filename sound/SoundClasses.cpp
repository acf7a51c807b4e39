// The sound key class a layout may name.
#include "framework/core/ClassRegistry.h"
#include "sound/Sndbtn.h"

VOX_REGISTER_CLASSES(voxSoundClasses, TSndBitBtn);
