#pragma once
// The methods our HTTP clients send, in a header of its own so that the forwarding tables of the
// commands name them without seeing libcurl.

namespace tillora {

enum class HttpMethod { get, post, put, patch, del };

}  // namespace tillora
