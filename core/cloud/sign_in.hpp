#pragma once
#include <functional>
#include <mutex>
#include <string>

#include "cloud/loopback_listener.hpp"
#include "cloud/pkce.hpp"
#include "cloud/providers.hpp"

namespace pelio::cloud {

// What the token exchange needs after the browser sign-in.
struct SignInResult {
  std::string code;
  std::string redirect_uri;
  std::string verifier;
};

// The provider's authorisation address for this redirect and PKCE set.
std::string authorization_url(const Provider& provider, const std::string& redirect_uri, const PkceSet& pkce);

// Checks the listener's result against the state value we sent, before its
// error is believed. Throws CloudError with the user-facing reason.
std::string accepted_code(const std::optional<OAuthResult>& result, const std::string& expected_state);

// Ends a running sign-in early (a newer one replaces it). Thread-safe.
class SignInCancel {
 public:
  void cancel();
  bool cancelled() const;

 private:
  friend class ListeningScope;
  mutable std::mutex mutex_;
  bool cancelled_ = false;
  LoopbackListener* listener_ = nullptr;
};

// Runs the browser sign-in: opens a loopback listener, hands the
// authorisation address to `open_browser` and waits for the redirect (at most
// `options.wait`). Throws CloudError ("Sign-in timed out" when nothing came
// back, "Sign-in did not complete — please try again" when only requests
// without this sign-in's state came, the provider's error, "No authorization
// code returned", "Sign-in cancelled" when `cancel` ended it).
SignInResult sign_in(const Provider& provider, const std::function<void(const std::string&)>& open_browser,
                     LoopbackOptions options = {}, SignInCancel* cancel = nullptr);

}  // namespace pelio::cloud
