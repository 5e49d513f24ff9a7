// The Internet-library worker: the same POST through libcurl, which takes
// the proxy from the block (or, when none is named there, from the
// http_proxy environment value as the system's setting).
#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "transmit/http_request.h"
#include "transmit/ktmi_http_common.h"
#include "transmit/ktmi_workers.h"

namespace {

// What the callbacks fill: raw header lines and the content, each bounded
// by the receive buffer's size.
struct Transfer {
  KtmiSharedBlock* block = nullptr;
  std::string header;
  char* content = nullptr;  // the block's receive buffer
  std::size_t contentLength = 0;
  // Tells the stop that OnContent forces on a full buffer from other write errors.
  bool contentFull = false;
  curl_off_t uploaded = 0;
};

// libcurl calls this for each header line. It returns n even when the line was cut to the
// remaining room, because any other count would abort the transfer.
std::size_t OnHeader(char* bytes, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // An empty header text means that this is the first line, the moment the server begins to
  // answer.
  if (t->header.empty()) {
    t->block->state.store(KTMI_STATUS_HTTP_COMMIT, std::memory_order_release);
  }
  t->block->countdown.store(KTMI_COUNTDOWN_STEP, std::memory_order_release);
  const std::size_t room = KTMI_RECEIVE_SIZE - t->header.size();
  t->header.append(bytes, n < room ? n : room);
  return n;
}

std::size_t OnContent(char* bytes, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  t->block->countdown.store(KTMI_COUNTDOWN_STEP, std::memory_order_release);
  const std::size_t room = KTMI_RECEIVE_SIZE - t->contentLength;
  // A piece that fits exactly is still a normal one; only a larger piece ends the transfer. With
  // 100 bytes of room and a piece of 300, 100 are copied and the return of 0 makes libcurl stop
  // with CURLE_WRITE_ERROR.
  if (n > room) {
    // The buffer is full: what fits is the content; the transfer stops here.
    std::memcpy(t->content + t->contentLength, bytes, room);
    t->contentLength += room;
    t->contentFull = true;
    return 0;
  }
  std::memcpy(t->content + t->contentLength, bytes, n);
  t->contentLength += n;
  return n;
}

// libcurl also calls this while nothing moves, which makes it the place to notice a cancel: a
// nonzero return ends the transfer with CURLE_ABORTED_BY_CALLBACK.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploadNow) {
  auto* t = static_cast<Transfer*>(user);
  if (t->block->cancel.Cancelled()) return 1;
  // Only real upload progress renews the countdown; renewing it on each call would hide a stalled
  // connection.
  if (uploadNow > t->uploaded) {
    t->uploaded = uploadNow;
    t->block->countdown.store(KTMI_COUNTDOWN_STEP, std::memory_order_release);
  }
  return 0;
}

void EnsureCurl() {
  // libcurl's global setup should happen once, before handles are used. call_once makes a second
  // worker wait until the first has finished it.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl's handle, kept while the worker uses it; the block's marker says
// that one is open, for Poll.
class CurlHandle {
 public:
  explicit CurlHandle(KtmiSharedBlock& block) : block_(block) {
    EnsureCurl();
    handle_ = curl_easy_init();
    if (handle_ != nullptr) block_.internetOpen.store(true, std::memory_order_release);
  }
  ~CurlHandle() { Close(); }
  CurlHandle(const CurlHandle&) = delete;
  CurlHandle& operator=(const CurlHandle&) = delete;
  CURL* get() const { return handle_; }
  // May be called more than once: the pointers are nulled, so the destructor after an explicit
  // Close frees nothing twice.
  void Close() {
    if (headers_ != nullptr) curl_slist_free_all(headers_);
    headers_ = nullptr;
    if (handle_ != nullptr) curl_easy_cleanup(handle_);
    handle_ = nullptr;
    block_.internetOpen.store(false, std::memory_order_release);
  }
  // Returns a reference, so that a list assigned through it belongs to this object and Close frees
  // it.
  curl_slist*& headers() { return headers_; }

 private:
  KtmiSharedBlock& block_;
  CURL* handle_ = nullptr;
  curl_slist* headers_ = nullptr;
};

// Chooses between the two error codes the worker reports. A timeout counts as a connect failure
// even if it strikes later; codes not listed here, such as a receive error, become a read error.
bool IsConnectFailure(CURLcode code) {
  return code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY ||
         code == CURLE_COULDNT_CONNECT || code == CURLE_OPERATION_TIMEDOUT || code == CURLE_URL_MALFORMAT ||
         code == CURLE_SEND_ERROR;
}

}  // namespace

// Builds the body and URL, configures a handle and runs the transfer in one blocking call.
// Meanwhile the callbacks above keep the shared block's state and countdown current and watch for
// a cancel.
void KtmiMsHttpPostEjectorThread(KtmiSharedBlock& block) {
  KtmiWorkerBegin(block, KTMI_MSHTTP_THREAD);
  const std::string body = BuildHttpBody(block.carrier.data(), block.carrier.size());
  if (!KtmiCheckHttpNames(block)) return;
  if (body.empty()) {
    block.log.Log("Out Of Memory", 4);
    KtmiWorkerEnd(block, KTMI_STATUS_ABORT, KTMI_ERR_SEND);
    return;
  }
  block.state.store(KTMI_STATUS_HTTP_CALLING, std::memory_order_release);
  block.countdown.store(KTMI_COUNTDOWN_CONNECT, std::memory_order_release);

  CurlHandle curl(block);
  if (curl.get() == nullptr) {
    KtmiWorkerFail(block, "Microsoft g_WiniNetProxy.InternetOpen() failed.", KTMI_ERR_CONNECT);
    return;
  }
  // Port 0 and 80 are the service's default port.
  const int port = block.port & 0xFFFF;
  char object[KTMI_NAME_SIZE + 2];
  std::snprintf(object, sizeof object, "/%s", block.process);
  std::string url = std::string("http://") + block.host;
  if (port != 0 && port != KTMI_HTTP_PORT) url += ":" + std::to_string(port);
  url += object;

  Transfer transfer;
  transfer.block = &block;
  transfer.content = reinterpret_cast<char*>(block.receive.data());
  CURL* h = curl.get();
  // No "Expect: 100-continue" round: the body goes at once, as the plain worker sends it.
  curl.headers() = curl_slist_append(nullptr, "Expect:");
  // Chained with &&, so the first failing option skips the rest and a single test below covers
  // them all.
  bool setup = curl.headers() != nullptr;
  setup = setup && curl_easy_setopt(h, CURLOPT_URL, url.c_str()) == CURLE_OK;
  setup = setup && curl_easy_setopt(h, CURLOPT_USERAGENT, KTMI_USER_AGENT) == CURLE_OK;
  setup = setup && curl_easy_setopt(h, CURLOPT_HTTPHEADER, curl.headers()) == CURLE_OK;
  setup = setup && curl_easy_setopt(h, CURLOPT_POST, 1L) == CURLE_OK;
  // libcurl keeps this pointer without copying the data, so body must stay unchanged until the
  // transfer is over.
  setup = setup && curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data()) == CURLE_OK;
  setup = setup && curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) == CURLE_OK;
  // Keeps libcurl from using signals, which act on the whole process and do not suit a worker
  // thread.
  setup = setup && curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  setup = setup && curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK;
  setup = setup && curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader) == CURLE_OK;
  setup = setup && curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer) == CURLE_OK;
  setup = setup && curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnContent) == CURLE_OK;
  setup = setup && curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
  // Progress calls are off by default; without this line OnProgress would not run and a cancel
  // would go unnoticed.
  setup = setup && curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
  setup = setup && curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress) == CURLE_OK;
  setup = setup && curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK;
  // Set only when a name is given, because an empty proxy string tells libcurl to use none at all,
  // even if the environment names one.
  if (setup && !block.internetProxy.empty()) {
    setup = curl_easy_setopt(h, CURLOPT_PROXY, block.internetProxy.c_str()) == CURLE_OK;
  }
  if (!setup) {
    KtmiWorkerFail(block, "Microsoft HttpOpenRequest failed.", KTMI_ERR_CONNECT);
    block.log.Log("HttpOpenRequest failed", 2);
    return;
  }

  block.state.store(KTMI_STATUS_HTTP_DATA, std::memory_order_release);
  const CURLcode result = curl_easy_perform(h);
  // A stop caused by the full buffer counts as success, with the content cut to what fitted.
  const bool full = result == CURLE_WRITE_ERROR && transfer.contentFull;
  if (result != CURLE_OK && !full) {
    block.log.LogString(curl_easy_strerror(result), "Internet library:", 2);
    // Closed before the failure is reported, so internetOpen is already false by then.
    curl.Close();
    // A cancel is not a connect failure and takes the second branch, ending as a read error.
    if (result != CURLE_ABORTED_BY_CALLBACK && IsConnectFailure(result)) {
      KtmiWorkerFail(block, "HttpSendRequest failed", KTMI_ERR_CONNECT);
    } else {
      KtmiWorkerFail(block, "FALSE was returned by InternetReadFile() => abort KtmiMsHttpPostEjectorThread() procedure",
                     KTMI_ERR_READFILE);
    }
    return;
  }
  KtmiWorkerDump(block, KTMI_DUMP_MSHTTP_HEADER, transfer.header.data(), transfer.header.size());
  transfer.content[transfer.contentLength] = '\0';
  KtmiWorkerDump(block, KTMI_DUMP_MSHTTP_CONTENT, transfer.content, transfer.contentLength);
  // The handle can go before the reply is evaluated, since the content lies in the block's receive
  // buffer and not in libcurl's memory.
  curl.Close();
  KtmiFinishHttpReply(block, std::string_view(transfer.content, transfer.contentLength), object,
                      "MS HTTP POST Send Thread finished successful");
}
