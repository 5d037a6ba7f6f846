/*
 * Keeps the view after the first successful lookup; a null result is looked up again.
 */
#include "modes/flag_base.h"

#include "platform/net/net_view.h"

namespace kora {

net::NetView* gx_FlagBase::NetworkView() {
    if (!m_NetworkView) m_NetworkView = networkView();
    return m_NetworkView.get();
}

}  // namespace kora
