/*
 * Answers page loads for the application's own URI scheme from resources embedded in the
 * executable. register_ui_scheme installs serve as the handler; serve checks the origin with
 * is_ui_address, maps the request path to a resource name and ends the request in one of three
 * ways: a load error for a foreign address, a 404 response for an absent resource, or a 200
 * response carrying the bytes, their type and the security headers. Nothing is kept between
 * requests.
 */
#include "gtk/ui_scheme.h"

#include <libsoup/soup.h>

#include <string>
#include <string_view>

#include "lib/product.h"

namespace zarvel::gtk {
namespace {

// Joined directly to the request path, which brings its own leading slash: "/index.html" is looked
// up as "/app/zarvel/ui/index.html". A trailing slash here would double it.
constexpr const char* kResourcePrefix = "/app/zarvel/ui";

const char* content_type_for(std::string_view path) {
  struct Kind {
    std::string_view extension;
    const char* type;
  };
  // The dot is part of each extension, so no entry is the ending of another and their order does
  // not matter: "x.mjs" ends in "mjs", which is not ".js".
  static constexpr Kind kinds[] = {
      {".html", "text/html"},        {".js", "text/javascript"},    {".mjs", "text/javascript"},
      {".css", "text/css"},          {".json", "application/json"}, {".svg", "image/svg+xml"},
      {".png", "image/png"},         {".jpg", "image/jpeg"},        {".gif", "image/gif"},
      {".webp", "image/webp"},       {".ico", "image/x-icon"},      {".woff2", "font/woff2"},
      {".woff", "font/woff"},        {".ttf", "font/ttf"},          {".wasm", "application/wasm"},
      {".glb", "model/gltf-binary"}, {".txt", "text/plain"},
  };
  for (const auto& kind : kinds) {
    // The size test comes first because the subtraction below is unsigned and would wrap for a
    // path shorter than the extension. The comparison is case-sensitive, so "logo.PNG" gets the
    // generic binary type.
    if (path.size() >= kind.extension.size() &&
        path.substr(path.size() - kind.extension.size()) == kind.extension) {
      return kind.type;
    }
  }
  return "application/octet-stream";
}

void fail(WebKitURISchemeRequest* request, const std::string& message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  // The request keeps its own copy of the error, so this one is still ours to free.
  g_error_free(error);
}

// A missing file is answered as a real response with status 404, never as
// a failed load: WebKit would show its own error page under the requested
// address. The bridge trusts a document only with status 200.
void not_found(WebKitURISchemeRequest* request, const std::string& path) {
  // Static because the stream reads this array in place and may do so after the function returns.
  // The "- 1" leaves the terminating NUL out of the body.
  static constexpr char kBody[] = "not part of the application";
  GInputStream* stream = g_memory_input_stream_new_from_data(kBody, sizeof kBody - 1, nullptr);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, sizeof kBody - 1);
  webkit_uri_scheme_response_set_content_type(response, "text/plain");
  webkit_uri_scheme_response_set_status(response, 404, ("no such file: " + path).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", "default-src 'none'");
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!is_ui_address(uri)) {
    fail(request, std::string("not part of the application: ") + uri);
    return;
  }
  std::string path = webkit_uri_scheme_request_get_path(request);
  // Replaced before the lookup, so that content_type_for below also sees ".html" for the bare
  // origin.
  if (path.empty() || path == "/") path = "/index.html";
  // Gives a reference that must be released at the end, or null when no resource has this name.
  GBytes* bytes = g_resources_lookup_data((kResourcePrefix + path).c_str(),
                                          G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!bytes) {
    not_found(request, path);
    return;
  }
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(response, content_type_for(path));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Headers given to the response replace its content type: without this one, "nosniff" makes
  // WebKit drop every style sheet of the application.
  soup_message_headers_append(headers, "Content-Type", content_type_for(path));
  soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  // The request holds its own references while WebKit reads the body, so the local ones can go at
  // once.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

bool is_ui_address(const char* uri) {
  static const std::string origin = std::string(kUiOrigin) + "/";
  return uri && std::string_view(uri).substr(0, origin.size()) == origin;
}

void register_ui_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kUiScheme, serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kUiScheme);
  // Lets requests made in CORS mode, such as fetch and module scripts, use this custom scheme.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kUiScheme);
}

}  // namespace zarvel::gtk
