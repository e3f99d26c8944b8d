#pragma once
// The loopback listener of one browser sign-in: GET /oauth2callback on 127.0.0.1:8234, alive from
// construction to destruction. The first callback that carries this sign-in's `state` (with a code
// or an error) or carries neither key ends the wait; one with a wrong or missing state is refused
// with a page of its own and changes nothing, so another program cannot slip its code in.

#include <chrono>
#include <memory>
#include <string>

namespace tillora {

class SignInListener {
  public:
    // Binds the port; throws CommandError "Failed to start OAuth server on port 8234: {}".
    explicit SignInListener(std::string expected_state);
    ~SignInListener();
    SignInListener(const SignInListener&) = delete;
    SignInListener& operator=(const SignInListener&) = delete;

    // The code of the callback, waiting at most `limit`; throws CommandError with the sign-in's
    // failure texts (denied, no code, time-out).
    std::string wait_for_code(std::chrono::seconds limit);

  private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

}  // namespace tillora
