/*
 * Keeps the completed set's name and puts it into the congratulation line when that text exists.
 */
#include "round/CollectionItemSetCompleteDialog.h"

#include "engine/UI.h"

namespace tb {

void CollectionItemSetCompleteDialog::SetSetName(const std::string& name) {
  _SetName = name;
  if (auto* t = Description.Get()) t->text = "You completed the " + name + " collection!";
}

}  // namespace tb
