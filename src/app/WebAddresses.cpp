/*
 * Each browser address is made by joining a scheme, a host constant and a path, with query values
 * percent-encoded.
 */
#include "app/WebAddresses.h"

#include "framework/ui/System.h"

namespace WebAddresses {

std::string ProductPage() { return std::string("http://") + kMakerHost + "/tessora.html"; }

std::string ContactForm() {
  return std::string("http://") + kMakerHost + "/contact.html?s=" + fw::EncodeURLComponent("Tessora");
}

std::string SharedAddress() { return std::string("http://") + kMakerHost + "/Tessora/"; }

std::string SharePage() {
  // SharedAddress is encoded as a whole, so its "://" and slashes stay inside the u value.
  return std::string("https://") + kShareHost + "/sharer.php?u=" + fw::EncodeURLComponent(SharedAddress());
}

}  // namespace WebAddresses
