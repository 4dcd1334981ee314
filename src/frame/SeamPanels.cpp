/*
 * Builds a bare IDEPanel of 200 by 200 under the given role.
 */
#include "frame/SeamPanels.h"

namespace kestrel {

SeamPanel::SeamPanel(wxWindow* parent, IDEController* controller, const std::string& role)
    : IDEPanel(parent, controller, {}, {}, wxSize(200, 200), role) {}

}  // namespace kestrel
