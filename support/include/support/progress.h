// The tools' progress line on standard error, shown only when it is a
// terminal: each new line overwrites the last, and it is cleared at the end.
#ifndef PSX_GTE_SUPPORT_PROGRESS_H
#define PSX_GTE_SUPPORT_PROGRESS_H

namespace psx::gte_support {

class Progress {
  public:
    // `what` names the tool in the case counts of update().
    explicit Progress(const char *what);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    // The line becomes `text`.
    void show(const char *text);
    // "WHAT: N cases", every 256 cases.
    void update(long done);

  private:
    const char *what_;
    bool shown_;
};

} // namespace psx::gte_support

#endif
