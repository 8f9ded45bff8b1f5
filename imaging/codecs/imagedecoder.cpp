#include "imaging/codecs/imagedecoder.h"
