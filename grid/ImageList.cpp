#include "grid/ImageList.h"

// The pictures are kept as XPM sources, which are C arrays.
#include "grid/icons/image0.xpm"
#include "grid/icons/image1.xpm"
#include "grid/icons/image2.xpm"
#include "grid/icons/image3.xpm"
#include "grid/icons/image4.xpm"

namespace zv {

ImageList::ImageList() {
  for (const char* const* xpm : {image0_data, image1_data, image2_data, image3_data, image4_data}) {
    images_.emplace_back(xpm);
  }
}

}  // namespace zv
