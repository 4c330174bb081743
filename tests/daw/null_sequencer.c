/* A null ALSA sequencer for hosts that refuse to start without one, on machines that have no
 * /dev/snd/seq (containers, CI). Loaded with LD_PRELOAD, it stands in for the snd_seq_* calls a
 * sequencer handle takes: one client whose ports and single queue accept everything and deliver
 * nothing, and a queue clock that runs between start and stop. Audio is untouched.
 *
 * The info records are allocated by alsa-lib's own malloc and sizeof functions and read through its getters;
 * they are the kernel's structures, so they are filled here from <sound/asequencer.h>. */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <sound/asequencer.h>

/* Port numbers run from 0 to 63 and double as indexes into the port array. The queue id 0 is also
   what a successful allocation returns. */
enum { kClientId = 128, kMaxPorts = 64, kQueueId = 0 };

/* The used flag must stay 0 or 1, because the client record gets its port count by adding these
   flags up. */
typedef struct NullPort {
    int used;
    struct snd_seq_port_info info;
} NullPort;

/* While the queue runs, its time is seconds_before_start plus the time since started. While it is
   stopped, started has no meaning. The tempo must stay above zero, since the tick calculation
   divides by it. */
typedef struct NullQueue {
    int allocated;
    int running;
    unsigned int tempo; /* microseconds per quarter note */
    int ppq;
    unsigned int skew_value;
    unsigned int skew_base;
    double seconds_before_start; /* time already run before the last (re)start */
    struct timespec started;
} NullQueue;

/* Stands for alsa-lib's opaque snd_seq_t; the host only passes the pointer back. */
typedef struct NullSequencer {
    /* Guards the name, the ports and the queue. The pipe descriptors need no lock, as they don't
       change between open and close. */
    pthread_mutex_t lock;
    int poll_fds[2]; /* a pipe never written to: polling it reports no input */
    char name[64];
    NullPort ports[kMaxPorts];
    NullQueue queue;
} snd_seq_t;

/* Declared here rather than from <alsa/seq.h>, whose types clash with the kernel's. */
typedef struct snd_seq_event snd_seq_event_t;
typedef struct snd_seq_client_info snd_seq_client_info_t;
typedef struct snd_seq_port_info snd_seq_port_info_t;
typedef struct snd_seq_query_subs snd_seq_query_subscribe_t;
typedef struct snd_seq_port_subscribe snd_seq_port_subscribe_t;
typedef struct snd_seq_queue_timer snd_seq_queue_timer_t;
typedef struct snd_seq_queue_status snd_seq_queue_status_t;
typedef struct snd_seq_queue_tempo snd_seq_queue_tempo_t;
typedef struct snd_seq_remove_events snd_seq_remove_events_t;

/* Uses the monotonic clock, so setting the system time can't make the queue jump. The nanosecond
   part may be negative and still adds up: from 1.9 s to 3.1 s gives 2 - 0.8 = 1.2. */
static double seconds_since(const struct timespec* from) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)(now.tv_sec - from->tv_sec) + (double)(now.tv_nsec - from->tv_nsec) * 1e-9;
}

/* Call with the lock held. A queue that ran 2 s, was stopped, and was continued 3 s ago gives 5. */
static double queue_seconds(const NullQueue* q) {
    return q->seconds_before_start + (q->running ? seconds_since(&q->started) : 0.0);
}

/* Cuts a name that is too long, always ends it with a zero byte, and turns a null name into an
   empty one. */
static void copy_name(char* to, size_t size, const char* from) {
    snprintf(to, size, "%s", from ? from : "");
}

int snd_seq_open(snd_seq_t** handle, const char* name, int streams, int mode) {
    (void)name;
    (void)streams;
    (void)mode;
    if (!handle) return -EINVAL;
    /* Zeroed memory is the right starting state: no port in use, queue neither allocated nor
       running. */
    snd_seq_t* seq = calloc(1, sizeof *seq);
    if (!seq) return -ENOMEM;
    /* Both ends stay open for the life of the handle. If the write end were closed, polling the
       read end would report a hang-up instead of staying quiet. */
    if (pipe2(seq->poll_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        free(seq);
        return -errno;
    }
    pthread_mutex_init(&seq->lock, NULL);
    copy_name(seq->name, sizeof seq->name, "Client-128");
    /* At 500000 microseconds per quarter note (120 beats per minute) and 96 ticks per quarter
       note, the queue counts 192 ticks a second. Equal skew values make the skew factor 1. */
    seq->queue.tempo = 500000;
    seq->queue.ppq = 96;
    seq->queue.skew_value = seq->queue.skew_base = 0x10000;
    *handle = seq;
    return 0;
}

/* Frees the handle without taking the lock, so no other thread may still be using it. */
int snd_seq_close(snd_seq_t* seq) {
    if (!seq) return -EINVAL;
    close(seq->poll_fds[0]);
    close(seq->poll_fds[1]);
    pthread_mutex_destroy(&seq->lock);
    free(seq);
    return 0;
}

int snd_seq_client_id(snd_seq_t* seq) {
    return seq ? kClientId : -EINVAL;
}

int snd_seq_set_client_name(snd_seq_t* seq, const char* name) {
    if (!seq || !name) return -EINVAL;
    pthread_mutex_lock(&seq->lock);
    copy_name(seq->name, sizeof seq->name, name);
    pthread_mutex_unlock(&seq->lock);
    return 0;
}

int snd_seq_poll_descriptors_count(snd_seq_t* seq, short events) {
    (void)events;
    return seq ? 1 : 0;
}

/* Returns how many entries were filled: one, or zero when there is no handle, array or space. Only
   a request for input is kept, because the descriptor is the read end of the pipe. */
int snd_seq_poll_descriptors(snd_seq_t* seq, struct pollfd* pfds, unsigned int space, short events) {
    if (!seq || !pfds || space < 1) return 0;
    pfds[0].fd = seq->poll_fds[0];
    pfds[0].events = events & POLLIN;
    pfds[0].revents = 0;
    return 1;
}

/* Takes the lowest free number. With ports 0, 1 and 2 in use and 1 deleted, the next call returns
   1. When all 64 are taken the result stays -ENOMEM. */
int snd_seq_create_simple_port(snd_seq_t* seq, const char* name, unsigned int caps, unsigned int type) {
    if (!seq) return -EINVAL;
    pthread_mutex_lock(&seq->lock);
    int port = -ENOMEM;
    for (int p = 0; p < kMaxPorts; ++p) {
        if (seq->ports[p].used) continue;
        NullPort* slot = &seq->ports[p];
        /* A reused slot still holds the record of the deleted port, so it is cleared first. */
        memset(slot, 0, sizeof *slot);
        slot->used = 1;
        slot->info.addr.client = kClientId;
        slot->info.addr.port = (unsigned char)p;
        copy_name(slot->info.name, sizeof slot->info.name, name);
        slot->info.capability = caps;
        slot->info.type = type;
        slot->info.midi_channels = 16;
        port = p;
        break;
    }
    pthread_mutex_unlock(&seq->lock);
    return port;
}

/* Only the used flag is cleared, which frees the number for the next port created. Deleting a port
   that isn't in use gives -ENOENT. */
int snd_seq_delete_simple_port(snd_seq_t* seq, int port) {
    if (!seq || port < 0 || port >= kMaxPorts) return -EINVAL;
    pthread_mutex_lock(&seq->lock);
    int result = seq->ports[port].used ? 0 : -ENOENT;
    seq->ports[port].used = 0;
    pthread_mutex_unlock(&seq->lock);
    return result;
}

/* The record is copied under the lock, so the caller never gets one that is half changed. On an
   error the caller's record is left as it was. */
int snd_seq_get_any_port_info(snd_seq_t* seq, int client, int port, snd_seq_port_info_t* info) {
    if (!seq || !info) return -EINVAL;
    if (client != kClientId || port < 0 || port >= kMaxPorts) return -ENOENT;
    pthread_mutex_lock(&seq->lock);
    int result = -ENOENT;
    if (seq->ports[port].used) {
        *info = seq->ports[port].info;
        result = 0;
    }
    pthread_mutex_unlock(&seq->lock);
    return result;
}

/* Takes no lock of its own: the function it calls does, and locking twice on this default mutex
   could hang. */
int snd_seq_get_port_info(snd_seq_t* seq, int port, snd_seq_port_info_t* info) {
    return snd_seq_get_any_port_info(seq, kClientId, port, info);
}

int snd_seq_set_port_info(snd_seq_t* seq, int port, snd_seq_port_info_t* info) {
    if (!seq || !info || port < 0 || port >= kMaxPorts) return -EINVAL;
    pthread_mutex_lock(&seq->lock);
    int result = -ENOENT;
    if (seq->ports[port].used) {
        NullPort* slot = &seq->ports[port];
        /* The caller's record replaces the whole stored one, so the address is written again
           afterwards. The port lookups and the enumeration rely on it matching the slot index. */
        slot->info = *info;
        slot->info.addr.client = kClientId;
        slot->info.addr.port = (unsigned char)port;
        slot->info.kernel = NULL;
        result = 0;
    }
    pthread_mutex_unlock(&seq->lock);
    return result;
}

/* Call with the lock held, since it reads the name and the ports. Clearing the record first also
   sets the port count to zero before the flags are added. */
static void fill_client_info(snd_seq_t* seq, snd_seq_client_info_t* info) {
    memset(info, 0, sizeof *info);
    info->client = kClientId;
    info->type = USER_CLIENT;
    copy_name(info->name, sizeof info->name, seq->name);
    for (int p = 0; p < kMaxPorts; ++p) info->num_ports += seq->ports[p].used;
    info->card = -1;
    info->pid = (int)getpid();
}

int snd_seq_get_any_client_info(snd_seq_t* seq, int client, snd_seq_client_info_t* info) {
    if (!seq || !info) return -EINVAL;
    if (client != kClientId) return -ENOENT;
    pthread_mutex_lock(&seq->lock);
    fill_client_info(seq, info);
    pthread_mutex_unlock(&seq->lock);
    return 0;
}

/* The only client is this one; the enumeration starts below it (client -1). */
int snd_seq_query_next_client(snd_seq_t* seq, snd_seq_client_info_t* info) {
    if (!seq || !info) return -EINVAL;
    /* The filled record carries client 128, so passing it back for the next step ends the
       enumeration here. */
    if (info->client >= kClientId) return -ENOENT;
    pthread_mutex_lock(&seq->lock);
    fill_client_info(seq, info);
    pthread_mutex_unlock(&seq->lock);
    return 0;
}

int snd_seq_query_next_port(snd_seq_t* seq, snd_seq_port_info_t* info) {
    if (!seq || !info) return -EINVAL;
    if (info->addr.client != kClientId) return -ENOENT;
    /* The enumeration starts with port -1, which the one-byte port field holds as 255. */
    int from = info->addr.port == 255 ? 0 : info->addr.port + 1;
    pthread_mutex_lock(&seq->lock);
    int result = -ENOENT;
    /* Gaps are skipped, and the port number in the copied record is where the next call resumes.
       With ports 0 and 3 in use, the calls give 0, then 3, then -ENOENT. */
    for (int p = from; p < kMaxPorts; ++p) {
        if (seq->ports[p].used) {
            *info = seq->ports[p].info;
            result = 0;
            break;
        }
    }
    pthread_mutex_unlock(&seq->lock);
    return result;
}

int snd_seq_query_port_subscribers(snd_seq_t* seq, snd_seq_query_subscribe_t* subs) {
    if (!seq || !subs) return -EINVAL;
    /* Subscriptions aren't recorded, so the list is empty and the first query already reports its
       end. */
    subs->num_subs = 0;
    return -ENOENT;
}

int snd_seq_subscribe_port(snd_seq_t* seq, snd_seq_port_subscribe_t* sub) {
    return seq && sub ? 0 : -EINVAL;
}

int snd_seq_unsubscribe_port(snd_seq_t* seq, snd_seq_port_subscribe_t* sub) {
    return seq && sub ? 0 : -EINVAL;
}

/* There is one queue, so a second request gets -EBUSY until it is freed. Allocation resets the
   clock only. Tempo, resolution and skew keep the values last set on this handle. */
int snd_seq_alloc_queue(snd_seq_t* seq) {
    if (!seq) return -EINVAL;
    pthread_mutex_lock(&seq->lock);
    int result = -EBUSY;
    if (!seq->queue.allocated) {
        seq->queue.allocated = 1;
        seq->queue.running = 0;
        seq->queue.seconds_before_start = 0.0;
        result = kQueueId;
    }
    pthread_mutex_unlock(&seq->lock);
    return result;
}

int snd_seq_free_queue(snd_seq_t* seq, int q) {
    if (!seq || q != kQueueId) return -EINVAL;
    pthread_mutex_lock(&seq->lock);
    seq->queue.allocated = 0;
    seq->queue.running = 0;
    pthread_mutex_unlock(&seq->lock);
    return 0;
}

/* The arguments are checked but the timer isn't stored; the queue goes on using the monotonic
   clock. */
int snd_seq_set_queue_timer(snd_seq_t* seq, int q, snd_seq_queue_timer_t* timer) {
    return seq && timer && q == kQueueId ? 0 : -EINVAL;
}

/* A command takes effect at once, because the event that could carry a schedule is ignored. Types
   not handled below are accepted without any effect. */
int snd_seq_control_queue(snd_seq_t* seq, int q, int type, int value, snd_seq_event_t* ev) {
    (void)ev;
    if (!seq || q != kQueueId) return -EINVAL;
    pthread_mutex_lock(&seq->lock);
    NullQueue* queue = &seq->queue;
    switch (type) {
        case SNDRV_SEQ_EVENT_START:
            /* Start rewinds to zero even if the queue is already running, while continue keeps the
               time gathered so far. */
            queue->seconds_before_start = 0.0;
            queue->running = 1;
            clock_gettime(CLOCK_MONOTONIC, &queue->started);
            break;
        case SNDRV_SEQ_EVENT_CONTINUE:
            /* Without this check, continuing a running queue would overwrite its start time and
               lose the time run since then. */
            if (!queue->running) {
                queue->running = 1;
                clock_gettime(CLOCK_MONOTONIC, &queue->started);
            }
            break;
        case SNDRV_SEQ_EVENT_STOP:
            /* Must come before running is cleared, otherwise the current run would be left out of
               the sum. Stopping a stopped queue leaves its time unchanged. */
            queue->seconds_before_start = queue_seconds(queue);
            queue->running = 0;
            break;
        case SNDRV_SEQ_EVENT_TEMPO:
            if (value > 0) queue->tempo = (unsigned int)value;
            break;
        default:
            break;
    }
    pthread_mutex_unlock(&seq->lock);
    return 0;
}

int snd_seq_get_queue_status(snd_seq_t* seq, int q, snd_seq_queue_status_t* status) {
    if (!seq || !status || q != kQueueId) return -EINVAL;
    pthread_mutex_lock(&seq->lock);
    const NullQueue* queue = &seq->queue;
    double seconds = queue_seconds(queue);
    double skew = queue->skew_base ? (double)queue->skew_value / (double)queue->skew_base : 1.0;
    /* Two seconds at the default settings give 2 * 1e6 / 500000 * 96 = 384 ticks. Skew scales the
       ticks but not the time reported below. */
    double ticks = seconds * skew * 1e6 / (double)queue->tempo * (double)queue->ppq;
    memset(status, 0, sizeof *status);
    status->queue = q;
    status->tick = (snd_seq_tick_time_t)ticks;
    status->time.tv_sec = (unsigned int)seconds;
    /* The fraction left after the whole seconds, in nanoseconds: 2.25 s gives 2 and 250000000. */
    status->time.tv_nsec = (unsigned int)((seconds - (double)status->time.tv_sec) * 1e9);
    status->running = queue->running;
    pthread_mutex_unlock(&seq->lock);
    return 0;
}

int snd_seq_get_queue_tempo(snd_seq_t* seq, int q, snd_seq_queue_tempo_t* tempo) {
    if (!seq || !tempo || q != kQueueId) return -EINVAL;
    pthread_mutex_lock(&seq->lock);
    memset(tempo, 0, sizeof *tempo);
    tempo->queue = q;
    tempo->tempo = seq->queue.tempo;
    tempo->ppq = seq->queue.ppq;
    tempo->skew_value = seq->queue.skew_value;
    tempo->skew_base = seq->queue.skew_base;
    pthread_mutex_unlock(&seq->lock);
    return 0;
}

/* A zero in the record leaves the present setting alone, so tempo and resolution can be changed
   separately. */
int snd_seq_set_queue_tempo(snd_seq_t* seq, int q, snd_seq_queue_tempo_t* tempo) {
    if (!seq || !tempo || q != kQueueId) return -EINVAL;
    pthread_mutex_lock(&seq->lock);
    NullQueue* queue = &seq->queue;
    /* Keep the clock continuous across a tempo change: the elapsed time is what counts. */
    if (tempo->tempo > 0) queue->tempo = tempo->tempo;
    if (tempo->ppq > 0) queue->ppq = tempo->ppq;
    /* The two skew numbers are only meaningful as a ratio, so they are replaced together or not at
       all. The base is a divisor and must not become zero. */
    if (tempo->skew_value > 0 && tempo->skew_base > 0) {
        queue->skew_value = tempo->skew_value;
        queue->skew_base = tempo->skew_base;
    }
    pthread_mutex_unlock(&seq->lock);
    return 0;
}

/* Output is accepted and dropped: nothing is ever left waiting in the buffer. */
int snd_seq_event_output(snd_seq_t* seq, snd_seq_event_t* ev) {
    return seq && ev ? 0 : -EINVAL;
}

int snd_seq_event_output_direct(snd_seq_t* seq, snd_seq_event_t* ev) {
    /* Reports the size of one event as sent, in place of the 0 that the buffered call returns. */
    return seq && ev ? (int)sizeof(struct snd_seq_event) : -EINVAL;
}

int snd_seq_drain_output(snd_seq_t* seq) {
    return seq ? 0 : -EINVAL;
}

int snd_seq_drop_output(snd_seq_t* seq) {
    return seq ? 0 : -EINVAL;
}

int snd_seq_drop_input(snd_seq_t* seq) {
    return seq ? 0 : -EINVAL;
}

int snd_seq_event_input(snd_seq_t* seq, snd_seq_event_t** ev) {
    /* The pointer is cleared so that a caller who ignores the result doesn't follow an old one.
       -EAGAIN is the usual non-blocking answer for no input, in line with the silent pipe. */
    if (ev) *ev = NULL;
    return seq ? -EAGAIN : -EINVAL;
}

int snd_seq_event_input_pending(snd_seq_t* seq, int fetch_sequencer) {
    (void)fetch_sequencer;
    return seq ? 0 : -EINVAL;
}

int snd_seq_remove_events(snd_seq_t* seq, snd_seq_remove_events_t* info) {
    return seq && info ? 0 : -EINVAL;
}
