// web_reports.cpp - the kill report and the grade query, run one after the other by one worker
// thread from a bounded queue, so that a death or a kill never waits for the web service.
#include <iostream>

#include "network/web_answers.h"
#include "network/web_query.h"
#include "network/xml_layer.h"

// Runs kill reports and grade queries on one background thread. The start functions fill a job,
// queueReport appends it under reportLock, and reportWorkerLoop takes the jobs in order and runs
// each with that lock released. Both kinds of job end in runGradeQuery, which reads the answer
// into the job's account. A job holds the account as a bare pointer, so the account must stay
// alive until the worker has ended.
bool xml_layer_t::queueReport(const reportJob_t& job) {
    {
        std::lock_guard<std::mutex> hold(reportLock);
        if (stopping) return false;
        if (reports.size() >= REPORT_QUEUE_MAX) {
            std::cerr << "web service: report queue full, a report is dropped" << std::endl;
            return false;
        }
        reports.push_back(job);
        // The worker starts with the first report. Doing this under reportLock, after the test of
        // stopping, means no worker can start once stopThreads has set that flag.
        if (!reportWorker.joinable()) reportWorker = std::thread([this] { reportWorkerLoop(); });
    }
    // The worker and waitReportsIdle wait on the same condition variable, so notify_one could wake
    // the wrong one and leave the job waiting.
    reportWake.notify_all();
    return true;
}

void xml_layer_t::waitReportsIdle() {
    std::unique_lock<std::mutex> hold(reportLock);
    // An empty queue is not enough: the worker removes a job before running it, and reportRunning
    // covers that time.
    reportWake.wait(hold, [this] { return stopping || (reports.empty() && !reportRunning); });
}

void xml_layer_t::reportWorkerLoop() {
    std::unique_lock<std::mutex> hold(reportLock);
    for (;;) {
        reportWake.wait(hold, [this] { return stopping || !reports.empty(); });
        if (stopping) return;
        const reportJob_t job = reports.front();
        reports.pop_front();
        reportRunning = true;
        // Released during the request, so that queueReport does not block while the web service
        // answers.
        hold.unlock();
        if (job.kill) killReportThread(job);
        else gradeThread(job);
        hold.lock();
        reportRunning = false;
        reportWake.notify_all();
    }
}

namespace {
void runGradeQuery(xml_layer_t& client, const xml_layer_t::reportJob_t& job, const keyValueText_t& kv, const char* method) {
    client.requestAndRead(client.buildUrl(kv.text(), method),
                          [&](const domElement_t& root) {
                              // Without a root the account keeps its values. The final true
                              // silences the box for read errors only; a failed request still
                              // raises one.
                              if (!root.isNull()) readGradeAnswer(root, *job.account);
                          },
                          true);
}
}  // namespace

void xml_layer_t::killReportThread(const reportJob_t& job) {
    if (offline || !job.account) return;
    keyValueText_t kv;
    {
        // The account's lock covers just the copying of id and password, not the wait for the
        // network.
        std::lock_guard<criticalSection_t> hold(job.account->lock);
        kv.add("V", job.account->id).add("P", job.account->password);
    }
    kv.add("T", job.killerId).add("PV", job.ownParticipation).add("PT", job.killerParticipation);
    kv.add("HS", job.headshot ? 1 : 0);
    runGradeQuery(*this, job, kv, "se_faire_tuer");
}

void xml_layer_t::gradeThread(const reportJob_t& job) {
    if (offline || !job.account) return;
    keyValueText_t kv;
    {
        std::lock_guard<criticalSection_t> hold(job.account->lock);
        kv.add("J", job.account->id);
    }
    runGradeQuery(*this, job, kv, "get_niveau_grade");
}

void startKillReport(xml_layer_t* client, account_t* account, int killerId, int ownParticipation,
                     int killerParticipation, bool headshot) {
    if (!client) return;
    xml_layer_t::reportJob_t job;
    job.kill = true;
    job.account = account;
    job.killerId = killerId;
    job.ownParticipation = ownParticipation;
    job.killerParticipation = killerParticipation;
    job.headshot = headshot;
    client->queueReport(job);
}

void startGradeThread(xml_layer_t* client, account_t* account) {
    if (!client) return;
    // kill keeps its default of false, which sends this job to gradeThread.
    xml_layer_t::reportJob_t job;
    job.account = account;
    client->queueReport(job);
}
