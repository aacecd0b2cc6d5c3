# SPDX-License-Identifier: MIT
# Writes the Debian changelog that the build makes from NEWS.
# cmake -DNEWS=... -DNEWS_SCRIPT=desktop_integration/news.cmake -DVERSION=... -DMAINTAINER=... -DOUTPUT=... -P news_changelog.cmake
include("${NEWS_SCRIPT}")
read_news("${NEWS}" "${VERSION}" quorvane "${MAINTAINER}")
file(WRITE "${OUTPUT}" "${debian_changelog}")
