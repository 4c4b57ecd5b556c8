# Makes the help page, the README as a web page of its own: cmark (Debian's cmark) renders
# the Markdown, and its one relative link leads to the map in the source folder.
# cmake -DCMARK=<cmark> -DSOURCE_DIR=<source folder> -DPAGE=<page to write> -P helppage.cmake
execute_process(COMMAND ${CMARK} ${SOURCE_DIR}/README.md OUTPUT_VARIABLE body RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmark could not render ${SOURCE_DIR}/README.md")
endif()
# Written whole under a name of its own first, so that a page a browser reads is never half made.
file(WRITE ${PAGE}.new "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>Pellorin</title>
<base href=\"file://${SOURCE_DIR}/\">
</head>
<body>
${body}</body>
</html>
")
file(RENAME ${PAGE}.new ${PAGE})
