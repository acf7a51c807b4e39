/*
 * Holds the one definition of TFiler's destructor, which is the default.
 */
#include "framework/Filer.h"

TFiler::~TFiler() = default;
