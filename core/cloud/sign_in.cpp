/*
 * Takes the user through the browser part of an OAuth sign-in. A fresh PKCE set supplies the state
 * value for the listener and the challenge for the address; the redirect's answer is then checked
 * and returned with the verifier for the token exchange. SignInCancel is shared with whichever
 * thread may end the wait, and ListeningScope lends it the listener under its mutex.
 */
#include "cloud/sign_in.hpp"

#include "cloud/cloud_error.hpp"
#include "cloud/token_request.hpp"

namespace pelio::cloud {
namespace {

constexpr const char* kSignInIncomplete = "Sign-in did not complete \u2014 please try again";

}  // namespace

std::string authorization_url(const Provider& provider, const std::string& redirect_uri, const PkceSet& pkce) {
  // access_type and prompt make Google send a refresh token even to a user who has consented
  // before; without one the code exchange fails.
  const Form parameters = {{"client_id", provider.client_id},
                           {"redirect_uri", redirect_uri},
                           {"response_type", "code"},
                           {"scope", provider.scope},
                           {"code_challenge", pkce.challenge},
                           {"code_challenge_method", "S256"},
                           {"access_type", "offline"},
                           {"prompt", "consent"},
                           {"state", pkce.state}};
  return provider.auth_url() + "?" + form_encode(parameters);
}

std::string accepted_code(const std::optional<OAuthResult>& result, const std::string& expected_state) {
  if (!result) throw CloudError("Sign-in timed out");
  // Anything on the machine can call the listener; only an answer carrying
  // our state value is the provider's.
  if (result->state != expected_state) throw CloudError(kSignInIncomplete);
  if (!result->error.empty()) throw CloudError(result->error);
  if (result->code.empty()) throw CloudError("No authorization code returned");
  return result->code;
}

void SignInCancel::cancel() {
  std::lock_guard lock(mutex_);
  // Set even when no listener is registered, so a cancel that comes early is not lost.
  cancelled_ = true;
  if (listener_) listener_->cancel();
}

bool SignInCancel::cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

// Lets a SignInCancel reach the listener while it exists.
class ListeningScope {
 public:
  ListeningScope(SignInCancel* cancel, LoopbackListener& listener) : cancel_(cancel) {
    if (!cancel_) return;
    std::lock_guard lock(cancel_->mutex_);
    // A cancel before this point had no listener to stop, so it is passed on here. Testing the
    // flag and setting the pointer under one lock leaves no gap for a cancel to slip through.
    if (cancel_->cancelled_) listener.cancel();
    cancel_->listener_ = &listener;
  }
  ~ListeningScope() {
    if (!cancel_) return;
    // Waits for a cancel() in progress to finish with the listener; later ones find null.
    std::lock_guard lock(cancel_->mutex_);
    cancel_->listener_ = nullptr;
  }
  ListeningScope(const ListeningScope&) = delete;
  ListeningScope& operator=(const ListeningScope&) = delete;

 private:
  SignInCancel* cancel_;
};

SignInResult sign_in(const Provider& provider, const std::function<void(const std::string&)>& open_browser,
                     LoopbackOptions options, SignInCancel* cancel) {
  const PkceSet pkce = make_pkce();
  LoopbackListener listener(pkce.state, options);
  // Declared after the listener and so destroyed before it, which withdraws the pointer while the
  // listener still exists, also when an exception leaves this function.
  const ListeningScope scope(cancel, listener);
  if (cancel && cancel->cancelled()) throw CloudError("Sign-in cancelled");
  // The port comes from the open listener, so the address can't be built earlier. The token
  // exchange must repeat this exact text.
  const std::string redirect_uri = "http://" + provider.redirect_host + ":" + std::to_string(listener.port());
  try {
    open_browser(authorization_url(provider, redirect_uri, pkce));
  } catch (const std::exception& error) {
    throw CloudError(std::string("Could not open the browser: ") + error.what());
  }
  const std::optional<OAuthResult> result = listener.wait();
  // Tested before the result, since an empty one would otherwise be reported as a time-out.
  if (cancel && cancel->cancelled()) throw CloudError("Sign-in cancelled");
  // Requests turned away mean the browser came back, but not with this
  // sign-in's answer: the user should simply start again.
  if (!result && listener.turned_away() > 0) throw CloudError(kSignInIncomplete);
  return {accepted_code(result, pkce.state), redirect_uri, pkce.verifier};
}

}  // namespace pelio::cloud
