#pragma once

#include <functional>

namespace velinfo::testing {

// Runs `body` in a child process in a network namespace of its own (its
// loopback up), whose only name server is a fake one on 127.0.0.1:53 that
// answers as real name servers do, by the name asked:
//   hangs...     never answered (a resolver that never answers);
//   v6only...    no IPv4 address (NOERROR, no answer: only an AAAA record);
//   several...   two IPv4 addresses, 127.0.0.3 then 127.0.0.1;
//   one...       127.0.0.1;
//   anything else: no such name (NXDOMAIN).
// Returns the child's exit status, or -1 where namespaces are not allowed.
int InFakeDnsNamespace(const std::function<int()>& body);

// Questions the fake name server received (in the child).
int FakeDnsQuestions();

}  // namespace velinfo::testing
