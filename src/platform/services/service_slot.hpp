#pragma once
// The app-wide slot of one platform service: what is installed now, with a
// local implementation made on first use and whenever null is installed.
// A service's interface derives from its slot, so callers write
// PublisherSdk::Get(); tests install fakes with Set and go back with Reset.
#include <memory>

namespace eng {

template <class Service, class Local>
class ServiceSlot {
 public:
  static Service& Get() {
    std::unique_ptr<Service>& held = Held();
    if (!held) held = std::make_unique<Local>();
    return *held;
  }
  // Null installs a fresh local one. The outgoing service is destroyed.
  static void Set(std::unique_ptr<Service> service) {
    Held() = service ? std::move(service) : std::make_unique<Local>();
  }
  static void Reset() { Set(nullptr); }
  // Whether s is the installed service (false before anything is made).
  static bool Installed(const Service* s) { return s && Held().get() == s; }

 private:
  static std::unique_ptr<Service>& Held() {
    static std::unique_ptr<Service> held;
    return held;
  }
};

}  // namespace eng
