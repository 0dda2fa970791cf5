/*
 * Talks to sway over the IPC socket named by SWAYSOCK to list outputs and to set each output's
 * background picture. Exchange opens a new connection for each request, sends one framed message
 * and reads one framed reply, with every wait bounded by Ready's timeout; Parse then turns the
 * payload into a JSON array that SwayGetOutputs or SwaySetBackground walks. No connection or
 * parser is kept between calls. Both public functions return 1 on success, and 0 with a message in
 * error.
 */
#include "platform/sway_background.h"

#include <json-glib/json-glib.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kMagic[] = "i3-ipc";
constexpr size_t kMagicSize = 6;
constexpr uint32_t kRunCommand = 0;
constexpr uint32_t kGetOutputs = 3;
// Bounds each single wait, not a whole exchange, so a slow but steady peer can take longer in
// total.
constexpr int kTimeoutMs = 3000;
// A reply announcing more than 16 MiB is refused before a buffer of that size is made.
constexpr uint32_t kReplyMaxSize = 16u << 20;

// Waits for the socket to be ready; false after the timeout.
bool Ready(int fd, short events) {
    pollfd p{fd, events, 0};
    int n;
    do {
        n = poll(&p, 1, kTimeoutMs);
    } while (n < 0 && errno == EINTR);
    // Zero from poll is the timeout. An fd reported with POLLERR or POLLHUP still counts as ready,
    // and the send or recv that follows then fails.
    return n == 1;
}

// Sends or receives exactly `size` bytes, each wait bounded.
bool Transfer(int fd, char* data, size_t size, bool sending) {
    while (size > 0) {
        if (!Ready(fd, sending ? POLLOUT : POLLIN)) {
            return false;
        }
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, so send fails instead. recv
        // returning 0 means the peer closed before size bytes came, which is a failure.
        const ssize_t n = sending ? send(fd, data, size, MSG_NOSIGNAL) : recv(fd, data, size, 0);
        if (n <= 0) {
            // EAGAIN can follow a ready poll on a nonblocking socket, so it loops back through
            // Ready.
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// One request and its reply's payload. Returns 1, or 0 with what failed.
int Exchange(uint32_t type, const std::string& payload, std::string* reply, std::string* error) {
    const char* path = std::getenv("SWAYSOCK");
    sockaddr_un address{};
    // The length test leaves room for the terminating zero that strcpy writes into sun_path.
    if (path == nullptr || *path == '\0' || std::strlen(path) >= sizeof address.sun_path) {
        *error = "SWAYSOCK does not name sway's IPC socket";
        return 0;
    }
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *error = std::string("no socket: ") + std::strerror(errno);
        return 0;
    }
    // The socket is nonblocking, so connect may report EINPROGRESS; becoming writable within the
    // timeout is then taken as connected.
    bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
              (errno == EINPROGRESS && Ready(fd, POLLOUT));
    if (!ok) {
        *error = std::string("cannot reach sway's IPC socket: ") + std::strerror(errno);
        close(fd);
        return 0;
    }
    // The frame is the six magic bytes, then the payload length and the message type as two 32-bit
    // values in host byte order, then the payload; a GET_OUTPUTS request with an empty payload is
    // 14 bytes.
    std::string message(kMagic, kMagicSize);
    const uint32_t header[2] = {static_cast<uint32_t>(payload.size()), type};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message += payload;
    char replyHeader[kMagicSize + 8];
    uint32_t size = 0;
    // The reply header has the same shape; only its magic and its length are checked, not its
    // type.
    ok = Transfer(fd, message.data(), message.size(), true) &&
         Transfer(fd, replyHeader, sizeof replyHeader, false) &&
         std::memcmp(replyHeader, kMagic, kMagicSize) == 0;
    if (ok) {
        std::memcpy(&size, replyHeader + kMagicSize, sizeof size);
        ok = size <= kReplyMaxSize;
    }
    if (ok) {
        // A zero-length reply gives an empty string, and Transfer with size 0 succeeds at once.
        reply->assign(size, '\0');
        ok = Transfer(fd, reply->data(), size, false);
    }
    close(fd);
    if (!ok) {
        *error = "sway did not answer over its IPC socket";
        return 0;
    }
    return 1;
}

// The reply parsed, or null with the reason.
JsonNode* Parse(const std::string& text, std::string* error) {
    // The root is copied so it outlives the parser, and the caller must release it with
    // json_node_unref. A reply whose root is not an array is refused.
    JsonParser* parser = json_parser_new();
    JsonNode* root = nullptr;
    if (json_parser_load_from_data(parser, text.data(), static_cast<gssize>(text.size()),
                                   nullptr) &&
        JSON_NODE_HOLDS_ARRAY(json_parser_get_root(parser))) {
        root = json_node_copy(json_parser_get_root(parser));
    } else {
        *error = "sway's reply is not the expected list";
    }
    g_object_unref(parser);
    return root;
}

// A missing member reads as 0, which the callers treat as no usable size.
int MemberInt(JsonObject* object, const char* name) {
    return json_object_has_member(object, name)
               ? static_cast<int>(json_object_get_int_member(object, name))
               : 0;
}

}  // namespace

int SwayGetOutputs(std::vector<BackgroundPicture>* outputs, std::string* error) {
    std::string reply;
    if (Exchange(kGetOutputs, "", &reply, error) != 1) {
        return 0;
    }
    JsonNode* root = Parse(reply, error);
    if (root == nullptr) {
        return 0;
    }
    outputs->clear();
    JsonArray* list = json_node_get_array(root);
    // Entries that are not objects, have no name, or say active is false are skipped; an entry
    // without active counts as active.
    for (guint k = 0; k < json_array_get_length(list); ++k) {
        JsonObject* output = json_array_get_object_element(list, k);
        if (output == nullptr || !json_object_has_member(output, "name") ||
            (json_object_has_member(output, "active") &&
             !json_object_get_boolean_member(output, "active"))) {
            continue;
        }
        BackgroundPicture picture;
        picture.monitor = json_object_get_string_member(output, "name");
        JsonObject* rect = json_object_has_member(output, "rect")
                               ? json_object_get_object_member(output, "rect")
                               : nullptr;
        JsonObject* mode = json_object_has_member(output, "current_mode")
                               ? json_object_get_object_member(output, "current_mode")
                               : nullptr;
        if (rect != nullptr) {
            picture.x = MemberInt(rect, "x");
            picture.y = MemberInt(rect, "y");
            picture.width = MemberInt(rect, "width");
            picture.height = MemberInt(rect, "height");
        }
        // The mode is the output's pixels; rect is in logical (scaled) units.
        if (mode != nullptr && MemberInt(mode, "width") > 0 && MemberInt(mode, "height") > 0) {
            picture.width = MemberInt(mode, "width");
            picture.height = MemberInt(mode, "height");
            const char* transform = json_object_has_member(output, "transform")
                                        ? json_object_get_string_member(output, "transform")
                                        : nullptr;
            if (transform != nullptr && (std::strstr(transform, "90") != nullptr ||
                                         std::strstr(transform, "270") != nullptr)) {
                std::swap(picture.width, picture.height);
            }
        }
        // Outputs with no positive size from either source are dropped.
        if (picture.width > 0 && picture.height > 0) {
            outputs->push_back(picture);
        }
    }
    json_node_unref(root);
    return 1;
}

// Builds one sway command with the path quoted and each quote or backslash escaped, so the path
// a"b becomes "a\"b".
std::string SwayBackgroundCommand(const BackgroundPicture& picture) {
    std::string file = "\"";
    for (const char c : picture.path) {
        if (c == '"' || c == '\\') {
            file += '\\';
        }
        file += c;
    }
    file += '"';
    return "output \"" + picture.monitor + "\" bg " + file + " fill";
}

int SwaySetBackground(const std::vector<BackgroundPicture>& pictures, std::string* error) {
    std::string commands;
    for (const BackgroundPicture& picture : pictures) {
        // Commands are joined with "; " so that a single RUN_COMMAND carries every picture; an
        // empty pictures list sends an empty command.
        commands += (commands.empty() ? "" : "; ") + SwayBackgroundCommand(picture);
    }
    std::string reply;
    if (Exchange(kRunCommand, commands, &reply, error) != 1) {
        return 0;
    }
    JsonNode* root = Parse(reply, error);
    if (root == nullptr) {
        return 0;
    }
    JsonArray* list = json_node_get_array(root);
    int ok = 1;
    // Stops at the first result whose success is false and reports its error text, or "refused"
    // when it has none; results without a success member count as accepted.
    for (guint k = 0; ok == 1 && k < json_array_get_length(list); ++k) {
        JsonObject* result = json_array_get_object_element(list, k);
        if (result != nullptr && json_object_has_member(result, "success") &&
            !json_object_get_boolean_member(result, "success")) {
            const char* why = json_object_has_member(result, "error")
                                  ? json_object_get_string_member(result, "error")
                                  : "refused";
            *error = std::string("sway refused the picture: ") + why;
            ok = 0;
        }
    }
    json_node_unref(root);
    return ok;
}
