// The form class a layout may name.
#include "framework/core/ClassRegistry.h"
#include "framework/forms/Form.h"

VOX_REGISTER_CLASSES(voxFormClasses, TForm);
