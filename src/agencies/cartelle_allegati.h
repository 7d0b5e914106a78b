#pragma once
// transitional: the attachment-folder rules live in common/cartelle_allegati.h.
#include "common/cartelle_allegati.h"
