#include "imaging/codecs/piccodec.h"
