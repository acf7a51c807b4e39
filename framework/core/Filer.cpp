/*
 * Holds the out-of-line destructor of the abstract filer interface.
 */
#include "framework/core/Filer.h"

TFiler::~TFiler() = default;
