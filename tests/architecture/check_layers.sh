#!/usr/bin/env bash
# Fails when a logic source file includes a Qt Widgets header.
set -u
src="$1"
hits=$(grep -rlE '#include *<(QtWidgets|QWidget|QMessageBox|QDialog|QApplication|QMainWindow|QAction|QLabel|QLineEdit)>' \
        "$src" --include='*.cpp' --include='*.h' | grep -vE "^$src/([a-z]+/)?ui/|^$src/app/" || true)
if [ -n "$hits" ]; then
  echo "logic files that include Qt Widgets:"
  echo "$hits"
  exit 1
fi
echo "1 passed, 0 failed"
