#pragma once

#include <QString>

// The text of a failed socket operation: "Socket Error # N", a line break and the
// system's description of error number N, ending with a full stop
// ("Socket Error # 111\r\nConnection refused.").
QString socketErrorText(int errorNumber);

// The same for a failed host look-up, from getaddrinfo()'s result code (EAI_*); a
// system error (EAI_SYSTEM) is described by `errorNumber`.
QString lookupErrorText(int lookupCode, int errorNumber);
