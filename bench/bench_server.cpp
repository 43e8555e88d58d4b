// A loopback HTTP server for the download benchmark: answers every GET with one file,
// with its Content-Length, keeping the connection open. Prints its port, then serves
// until it is ended. Usage: bench_server FILE
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// Loops because send may take only part of the buffer; MSG_NOSIGNAL turns a closed peer into an
// error return instead of SIGPIPE, and any error or zero return gives false.
bool sendAll(int fd, const std::string &bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

void serve(int client, const char *path)
{
    std::string request;
    char buffer[4096];
    for (;;) {
        // Reads until a blank line ends the head; only that end matters, since every request gets
        // the same file.
        const size_t end = request.find("\r\n\r\n");
        if (end == std::string::npos) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, size_t(n));
            continue;
        }
        // Erasing only this head keeps any bytes of a pipelined next request for the next pass.
        request.erase(0, end + 4);
        // The file is opened afresh for each request, and its current size becomes the
        // Content-Length.
        const int file = ::open(path, O_RDONLY);
        struct stat info {};
        if (file < 0 || ::fstat(file, &info) != 0)
            break;
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                 "Content-Length: " +
                                 std::to_string(info.st_size) + "\r\n\r\n";
        bool ok = sendAll(client, head);
        off_t offset = 0;
        // sendfile advances offset itself, so each call sends only the rest; an error or a zero
        // return closes the connection.
        while (ok && offset < info.st_size)
            ok = ::sendfile(client, file, &offset, size_t(info.st_size - offset)) > 0;
        ::close(file);
        if (!ok)
            break;
    }
    ::close(client);
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_server FILE\n");
        return 2;
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays 0 from the zero initialiser, so bind takes any free port, and getsockname
    // then reads which one it is.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        std::perror("bench_server");
        return 1;
    }
    // The port is printed and flushed first, so a caller reading standard output learns where to
    // connect.
    std::printf("%d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    for (;;) {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        // Each connection gets its own detached thread, so a slow client does not hold up accept.
        if (client >= 0)
            std::thread(serve, client, argv[1]).detach();
    }
}
