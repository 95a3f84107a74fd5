// Every address the game opens in the browser, built from one host constant
// per site; components are percent-encoded.
#pragma once

#include <string>

namespace WebAddresses {

// The maker's web site (a reserved documentation domain until a real one exists).
inline constexpr const char* kMakerHost = "www.example.com";
// The social network whose share page the game offers.
inline constexpr const char* kShareHost = "www.facebook.com";

// The product's page: "http://<maker>/tessora.html".
std::string ProductPage();
// The contact form with the product named: "http://<maker>/contact.html?s=Tessora".
std::string ContactForm();
// The address whose sharing the share page offers: "http://<maker>/Tessora/".
std::string SharedAddress();
// "https://<share host>/sharer.php?u=" + the shared address as one component.
std::string SharePage();

}  // namespace WebAddresses
