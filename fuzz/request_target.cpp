// A path from the catalogue server's answer joined into a request URL: whatever its bytes,
// the request stays one request line and the fixed headers (no line of the answer's
// making), or the URL is refused.
#include "FuzzSupport.h"
#include "platform/core/Error.h"
#include "platform/net/RequestBuilder.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray path(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QByteArray &url : {"http://127.0.0.1:8080/Upload/" + path, "http://" + path}) {
        RequestBuilder::Target target;
        try {
            target = RequestBuilder::parseUrl(url);
        } catch (const PlatformError &) {
            continue;
        }
        FUZZ_CHECK(!target.host.isEmpty());
        FUZZ_CHECK(target.port >= 1);
        FUZZ_CHECK(target.pathAndQuery.startsWith('/'));
        const QByteArray request = RequestBuilder::requestBytes(target, "a=b");
        FUZZ_CHECK(request.endsWith("\r\n\r\n"));
        FUZZ_CHECK(request.indexOf("\r\n\r\n") == request.size() - 4);
        FUZZ_CHECK(request.count('\n') == 7 && request.count('\r') == 7);
        FUZZ_CHECK(!request.contains('\0'));
        FUZZ_CHECK(request.startsWith("GET " + target.pathAndQuery + " HTTP/1.1\r\n"));
    }
    return 0;
}
