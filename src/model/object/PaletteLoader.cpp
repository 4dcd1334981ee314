#include "model/object/PaletteLoader.h"

int kestrel_palette_loader_placeholder = 0;
