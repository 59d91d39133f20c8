#pragma once

// The test programs' memo of key derivations (DerivationMemo.cpp).
namespace pelk::test {

// How many derivations this process answered from the memo rather than
// computed.
long long derivationsAnsweredFromMemo();

} // namespace pelk::test
