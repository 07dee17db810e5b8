// The modal dialog of one code template: title with "Copy all", then in a
// 760 by 520 scrolling area the description, the tags, what it gives, how to
// use it and every file with its own copy button; "Close" ends it.
#pragma once

#include <QString>

#include "model/template.h"
#include "ui/common/widgets.h"

namespace vx::app {

class TemplateDialog : public ScrimDialog {
public:
    TemplateDialog(QWidget* parent, const CodeTemplate& t);

    // Every file for the clipboard (see templateAllFiles).
    QString _allFiles() const;

protected:
    QSize cardSize() const override;

private:
    CodeTemplate template_;
};

}  // namespace vx::app
