#!/bin/bash
# Fails when a file includes a header of a higher layer, or when windowless code includes a
# window header. Layers from the bottom: platform, store, days, phonebook, output, requests,
# office and interchange (side by side), ui, app.
set -u
cd "$(dirname "$0")/../src" || exit 2
rank() {
    case $1 in
        platform) echo 0 ;; store) echo 1 ;; days) echo 2 ;; phonebook) echo 3 ;;
        output) echo 4 ;; requests) echo 5 ;; office | interchange) echo 6 ;; ui) echo 7 ;;
        app) echo 8 ;; *) echo -1 ;;
    esac
}
status=0
while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
    from=${file%%/*}
    to=${target%%/*}
    [ "$(rank "$to")" -lt 0 ] && continue
    if [ "$(rank "$to")" -gt "$(rank "$from")" ]; then
        echo "$file includes $target, a higher layer"
        status=1
    fi
done < <(grep -rn --include='*.h' --include='*.cpp' -E '^#include "' . | sed 's|^\./||; s|:[0-9]*:|:|')
# Only windows and the program's main() may include Qt Widgets.
if grep -rln --include='*.h' --include='*.cpp' -E '^#include <(QtWidgets/|QWidget|QDialog|QApplication>)' \
        platform store days phonebook output requests office interchange | grep -v '^platform/qthost/'; then
    echo "the files above are windowless and include Qt Widgets"
    status=1
fi
exit $status
