#pragma once

namespace app {

/// Offers the page's Module.probe, which the browser tests read the running game through.
void OfferProbe();

} // namespace app
