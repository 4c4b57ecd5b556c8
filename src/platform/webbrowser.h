#pragma once
// Whether a web browser is there to show a page. A launcher such as xdg-open takes a page and
// answers success before it has looked for a browser, so the program looks first.
#include <QString>

namespace platform {
// Whether a web browser is found where Debian's launcher looks for one: a program named by the
// BROWSER variable (entries split at ":", the first word of each the program), the x-www-browser
// or www-browser alternative on the PATH, or a desktop default for web pages (an application that
// "xdg-mime query default text/html" names).
bool webBrowserFound();
} // namespace platform
