// The control and menu classes a layout may name.
#include "framework/controls/Buttons.h"
#include "framework/controls/Menus.h"
#include "framework/controls/Panel.h"
#include "framework/controls/StdCtrls.h"
#include "framework/core/ClassRegistry.h"

VOX_REGISTER_CLASSES(voxControlClasses, TWinControl, TButton, TBitBtn, TPanel, TLabel, TMemo,
                     TPopupMenu, TMenuItem);
