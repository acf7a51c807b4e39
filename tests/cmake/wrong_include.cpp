// Compiled only by the tests beside it, each of which names a header that the
// library this file is built against does not bring.
#include VOX_WRONG_HEADER
